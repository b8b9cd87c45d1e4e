/*
 * Defines the tables and scalars that the passes of play share, and the functions that clear them.
 * ResetGame gives the player, options and tables their start values, mostly by parking records far
 * off the play area, while ZeroWorld wipes everything to zero. Both forget the parked sets, since
 * marks that outlived a table's rewrite would make a pass skip records. ZeroWorld also clears the
 * edition, so it has to be chosen again before ResetGame, which reads it.
 */
#include "game/World.h"

#include <cstring>

#include "game/Explosions.h"
#include "game/Options.h"
#include "game/Parked.h"
#include "game/Random.h"

bool SecondEdition = false;

int32_t FrameCount = 0;
float StageTime = 0;
float FarScroll = 0, NearScroll = 0;
float PlayerX = 0, PlayerY = 0;
float OptionX[OptionCount] = {}, OptionY[OptionCount] = {};
uint8_t KeyDown[256] = {};
uint8_t KeyLatch[256] = {};

ShotSlot PlayerShots[MaxShots] = {};
ShotSlot OptionShots[OptionCount][MaxShots] = {};
EnemySlot Enemies[EnemyCount] = {};
Explosion Explosions[ExplosionCount] = {};
Whip OptionWhips[OptionCount] = {};
Whip EnemyWhips[EnemyCount] = {};
Whip ShipWhips[EnemyCount] = {};
EnemyShot RingShots[RingGroups][EnemyCount][RingShotsPerSlot] = {};
EnemyShot TwinStreams[StreamCount][EnemyCount][StreamShotsPerSlot] = {};
uint32_t StreamCursor[EnemyCount] = {};
EnemyShot Volleys[EnemyCount] = {};
EnemyShot FanShotsA[FanGroups][EnemyCount][FanShotsPerSlot] = {};
EnemyShot FanShotsB[FanGroups][EnemyCount][FanShotsPerSlot] = {};
DebrisParticle Debris[EnemyCount][DebrisPerSlot] = {};

// One set covers a slot's shots of all groups: 9 * 36 = 324 for the rings, 6 * 5 = 30 for each fan
// table. The twin streams' set has 36 entries, not 72.
ParkedSet<RingGroups * RingShotsPerSlot> RingShotsParked[EnemyCount] = {};
ParkedSet<StreamShotsPerSlot> TwinStreamsParked[EnemyCount] = {};
ParkedSet<FanGroups * FanShotsPerSlot> FanShotsAParked[EnemyCount] = {};
ParkedSet<FanGroups * FanShotsPerSlot> FanShotsBParked[EnemyCount] = {};
ParkedSet<DebrisPerSlot> DebrisParked[EnemyCount] = {};
ParkedSet<MaxShots> PlayerShotsFree = {};
ParkedSet<MaxShots> OptionShotsFree[OptionCount] = {};
ParkedSet<WhipSegments> OptionWhipsParked[OptionCount] = {};
ParkedSet<WhipSegments> EnemyWhipsParked[EnemyCount] = {};
ParkedSet<WhipSegments> ShipWhipsParked[EnemyCount] = {};

namespace {

// Active 0 lets the next start pass arm the whip, which sets age to WhipArmed, so the 0 given here
// launches nothing. Segments in state 0 are not moved until launched.
void ResetWhip(Whip& whip) {
    whip.active = 0;
    whip.age = 0;
    whip.originX = ParkX;
    whip.originY = ParkY;
    for (WhipSegment& s : whip.segments)
        s = WhipSegment{ParkX, ParkY, 0, 0, 0, 0, 0};
}

// Reads PlayerX and PlayerY, so the player must be placed first. Zeroed shots have state 0, which
// is free.
void SetOption(int k) {
    OptionX[k] = PlayerX + OptionFormation[k].x;
    OptionY[k] = PlayerY + OptionFormation[k].y;
    std::memset(OptionShots[k], 0, sizeof OptionShots[k]);
}

} // namespace

void ResetGame() {
    PlayerX = 300;
    PlayerY = 720 - 100 * 2;
    std::memset(PlayerShots, 0, sizeof PlayerShots);
    for (int k = 0; k < OptionCount; ++k)
        SetOption(k);
    ClearExplosions();

    for (int e = 0; e < EnemyCount; ++e) {
        EnemySlot& enemy = Enemies[e];
        enemy.x = ParkX;
        enemy.y = ParkY;
        enemy.state = 0;
        enemy.hit = 0;
        enemy.dyingTime = 0;
        Volleys[e] = ParkedShot;
    }
    for (int e = 0; e < EnemyCount; ++e)
        for (int j = 0; j < FanShotsPerSlot; ++j)
            for (int g = 0; g < FanGroups; ++g) {
                FanShotsA[g][e][j] = ParkedShot;
                FanShotsB[g][e][j] = ParkedShot;
            }
    for (int e = 0; e < EnemyCount; ++e) {
        for (int j = 0; j < RingShotsPerSlot; ++j) {
            for (int g = 0; g < RingGroups; ++g)
                RingShots[g][e][j] = ParkedShot;
            // The streams share the ring loop's j because both have 36 shots per slot; if the two
            // constants ever differ, the streams need a loop of their own.
            for (int s = 0; s < StreamCount; ++s)
                TwinStreams[s][e][j] = ParkedShot;
        }
        StreamCursor[e] = 0;
    }
    for (Whip& whip : EnemyWhips)
        ResetWhip(whip);
    // Only the current edition's table is reset; the other keeps what it held.
    if (SecondEdition) {
        for (Whip& whip : ShipWhips)
            ResetWhip(whip);
    } else {
        for (Whip& whip : OptionWhips)
            ResetWhip(whip);
    }
    for (auto& row : Debris)
        for (DebrisParticle& p : row)
            p = ParkedParticle;
    ForgetParked();
    StageTime = 0;
}

// A zeroed set marks nothing as parked, so the next pass visits each record again. A newly added
// set must be cleared here too, or its marks would survive ResetGame.
void ForgetParked() {
    std::memset(RingShotsParked, 0, sizeof RingShotsParked);
    std::memset(TwinStreamsParked, 0, sizeof TwinStreamsParked);
    std::memset(FanShotsAParked, 0, sizeof FanShotsAParked);
    std::memset(FanShotsBParked, 0, sizeof FanShotsBParked);
    std::memset(DebrisParked, 0, sizeof DebrisParked);
    std::memset(&PlayerShotsFree, 0, sizeof PlayerShotsFree);
    std::memset(OptionShotsFree, 0, sizeof OptionShotsFree);
    std::memset(OptionWhipsParked, 0, sizeof OptionWhipsParked);
    std::memset(EnemyWhipsParked, 0, sizeof EnemyWhipsParked);
    std::memset(ShipWhipsParked, 0, sizeof ShipWhipsParked);
}

// Zeroed enemies and shots are free by their state but sit at 0, 0 instead of ParkX, ParkY. The
// player is at 0, 0 as well, until ResetGame moves it to 300, 520.
void ZeroWorld() {
    SecondEdition = false;
    FrameCount = 0;
    StageTime = 0;
    FarScroll = NearScroll = 0;
    PlayerX = PlayerY = 0;
    std::memset(OptionX, 0, sizeof OptionX);
    std::memset(OptionY, 0, sizeof OptionY);
    std::memset(KeyDown, 0, sizeof KeyDown);
    std::memset(KeyLatch, 0, sizeof KeyLatch);
    std::memset(PlayerShots, 0, sizeof PlayerShots);
    std::memset(OptionShots, 0, sizeof OptionShots);
    std::memset(Enemies, 0, sizeof Enemies);
    std::memset(Explosions, 0, sizeof Explosions);
    std::memset(OptionWhips, 0, sizeof OptionWhips);
    std::memset(EnemyWhips, 0, sizeof EnemyWhips);
    std::memset(ShipWhips, 0, sizeof ShipWhips);
    std::memset(RingShots, 0, sizeof RingShots);
    std::memset(TwinStreams, 0, sizeof TwinStreams);
    std::memset(StreamCursor, 0, sizeof StreamCursor);
    std::memset(Volleys, 0, sizeof Volleys);
    std::memset(FanShotsA, 0, sizeof FanShotsA);
    std::memset(FanShotsB, 0, sizeof FanShotsB);
    std::memset(Debris, 0, sizeof Debris);
    ForgetParked();
    ResetRandom();
}
