/*
 * Runs one frame as a fixed sequence of sections over a shared World, so their order decides both
 * what is drawn over what and which positions a later section reads.
 */
#include "game/Frame.h"

#include "game/Explosions.h"
#include "game/Sections.h"
#include "game/World.h"

void RunFrame(World& world, RenderTarget& target, SoundPlayer& sound) {
    world.FrameCount += 1;
    RunBackground(world, target);
    MoveShip(world);
    FireVolley(world);
    RunShots(world, target, sound);
    // Follows MoveShip, as the anchors are offsets from the ship, and precedes the drawing that
    // reads them.
    MoveOptionAnchors(world);
    DrawOptions(world, target);
    DrawShip(world, target);
    if (!world.SecondEdition)
        RunOptionWhips(world, target);
    RunEnemyWhips(world, target);
    RunRingShots(world, target);
    RunTwinStreams(world, target);
    RunVolleys(world, target);
    RunFanShots(world, target);
    // Ring and fan shots have already run, so they start from where the previous pass left the
    // enemies.
    RunEnemyPass(world, target, sound);
    RunLockPass(world, target, sound);
    if (world.SecondEdition)
        RunShipWhips(world, target);
    DrawSightFrame(world, target);
    RunMusicCues(world, sound);
    DrawEndingTexts(world, target); // then the title picture of the stage's last frames
    AdvanceStageTime(world, target);
}

void DrawFrame(World& world, RenderTarget& target, SoundPlayer& sound) {
    RunFrame(world, target, sound);
    DrawExplosions(world, target);
}
