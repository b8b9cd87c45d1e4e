/*
 * Sequences one frame: each section works on the world as the earlier ones left it, so moving a
 * call can change behaviour as well as layering.
 */
#include "game/Frame.h"

#include "game/Explosions.h"
#include "game/Sections.h"
#include "game/World.h"

void RunFrame(RenderTarget& target, SoundPlayer& sound) {
    FrameCount += 1;
    RunBackground(target);
    MoveShip();
    FireVolley();
    RunShots(target, sound);
    MoveOptionAnchors();
    DrawOptions(target);
    DrawShip(target);
    if (!SecondEdition)
        RunOptionWhips(target);
    RunEnemyWhips(target);
    RunRingShots(target);
    RunTwinStreams(target);
    RunVolleys(target);
    RunFanShots(target);
    RunEnemyPass(target, sound);
    RunLockPass(target, sound);
    if (SecondEdition)
        RunShipWhips(target);
    DrawSightFrame(target);
    RunMusicCues(sound);
    DrawEndingTexts(target); // then the title picture of the stage's last frames
    // Last, so that every section above sees the same StageTime.
    AdvanceStageTime(target);
}

// Explosions spawned during RunFrame already take their first step here.
void DrawFrame(RenderTarget& target, SoundPlayer& sound) {
    RunFrame(target, sound);
    DrawExplosions(target);
}
