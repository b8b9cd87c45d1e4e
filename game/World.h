// The game world: every table and scalar of play, fixed-size, in one value.
// Records keep their fields in the order the design lists them.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "game/Parked.h"
#include "game/Random.h"

constexpr float Pi = 3.14f; // every angle of the game uses this, not the true pi
constexpr float ParkX = -2550.0f;
constexpr float ParkY = -3550.0f;

constexpr int MaxShots = 100;
constexpr int OptionCount = 4;
constexpr int EnemyCount = 48;
constexpr int ExplosionCount = 15;
constexpr int WhipSegments = 21;
constexpr int RingGroups = 9;
constexpr int RingShotsPerSlot = 36;
constexpr int StreamCount = 2;
constexpr int StreamShotsPerSlot = 36;
constexpr int FanGroups = 6;
constexpr int FanShotsPerSlot = 5;
constexpr int DebrisPerSlot = 221;
constexpr uint32_t WhipArmed = 4294967295u; // age while armed and idle after a cycle

struct ShotSlot {
    int32_t state; // 1 or more: flying; 0 or less: free
    float x, y;    // reference point; the streak is drawn 40 to 80 above it
};

struct EnemySlot {
    int32_t state; // 0 free, 1 in play
    float x, y;
    float hit;       // above 0: bursts at the enemy pass's next visit
    float dyingTime; // debris released by the current burst
    float moveTime;  // movement cycle counter
    float heading;   // movement angle parameter
};

struct EnemyShot {
    float x, y;
    float state; // 0 free, 1 flying
};

struct WhipSegment {
    float x, y;
    float state; // 0 never launched, 1 flying, 2 retired
    float bend;  // turning offset added to the aim angle
    float aim;
    float vx, vy;
};

struct Whip {
    float active;
    uint32_t age; // unsigned: WhipArmed + 1 wraps to 0
    float originX, originY;
    WhipSegment segments[WhipSegments];
};

struct Explosion {
    uint32_t life; // 0: free
    float x, y;
    float targetX, targetY;
    float stepX, stepY;
    float baseDiameter;
    float scale, targetScale, scaleStep;
    float alpha, targetAlpha, alphaStep;
    uint32_t color;
};

struct DebrisParticle {
    float x, y;
    float vx, vy;
    float state; // 1 flying
    float age;
};

// Park points of the weapon and debris tables: a record bit for bit at one
// of them is free and does nothing in its pass.
constexpr EnemyShot ParkedShot{ParkX, ParkY, 0};
constexpr DebrisParticle ParkedParticle{ParkX, ParkY, 0, 0, 0, 0};

inline bool IsParked(const EnemyShot& s) {
    return std::memcmp(&s, &ParkedShot, sizeof s) == 0;
}
inline bool IsParked(const DebrisParticle& p) {
    return std::memcmp(&p, &ParkedParticle, sizeof p) == 0;
}

// What the passes know of parked records (Parked.h). Per enemy slot: record
// j * groups + g of each family, in the order its pass visits them; debris
// particle j. A base of World, so that ForgetParked clears every set at once.
struct ParkedSets {
    ParkedSet<RingGroups * RingShotsPerSlot> RingShotsParked[EnemyCount];
    ParkedSet<StreamShotsPerSlot> TwinStreamsParked[EnemyCount]; // both streams' slot j
    ParkedSet<FanGroups * FanShotsPerSlot> FanShotsAParked[EnemyCount];
    ParkedSet<FanGroups * FanShotsPerSlot> FanShotsBParked[EnemyCount];
    ParkedSet<DebrisPerSlot> DebrisParked[EnemyCount];
    // The ship's and each option's shots: the free ones.
    ParkedSet<MaxShots> PlayerShotsFree;
    ParkedSet<MaxShots> OptionShotsFree[OptionCount];
    // Per whip: its segments not flying.
    ParkedSet<WhipSegments> OptionWhipsParked[OptionCount];
    ParkedSet<WhipSegments> EnemyWhipsParked[EnemyCount];
    ParkedSet<WhipSegments> ShipWhipsParked[EnemyCount];
};

// Everything that decides the next frames: copying a World is a snapshot of
// the game, assigning it back a rewind, and two Worlds play independently.
// World{} is the state at program start: every table and scalar zero, the
// random generator at its first draw, the first edition. Trivially copyable
// and of fixed size; at some 600 KB it belongs in static storage or on the
// heap, never on the stack.
struct World : ParkedSets {
    bool SecondEdition; // fixed for the run; set before ResetGame

    int32_t FrameCount;
    float StageTime;
    float FarScroll, NearScroll;
    float PlayerX, PlayerY;
    float OptionX[OptionCount], OptionY[OptionCount];
    uint8_t KeyDown[256];  // by virtual-key code; written only by DeliverKey (Keys.h)
    uint8_t KeyLatch[256]; // and KeyPressedOnce

    ShotSlot PlayerShots[MaxShots];
    ShotSlot OptionShots[OptionCount][MaxShots];
    EnemySlot Enemies[EnemyCount];
    Explosion Explosions[ExplosionCount];
    Whip OptionWhips[OptionCount];
    Whip EnemyWhips[EnemyCount];
    Whip ShipWhips[EnemyCount]; // second edition, in place of OptionWhips
    EnemyShot RingShots[RingGroups][EnemyCount][RingShotsPerSlot];      // [group - 1]
    EnemyShot TwinStreams[StreamCount][EnemyCount][StreamShotsPerSlot]; // A, B
    uint32_t StreamCursor[EnemyCount];
    EnemyShot Volleys[EnemyCount];
    EnemyShot FanShotsA[FanGroups][EnemyCount][FanShotsPerSlot]; // [group - 1]
    EnemyShot FanShotsB[FanGroups][EnemyCount][FanShotsPerSlot];
    DebrisParticle Debris[EnemyCount][DebrisPerSlot];

    uint32_t RandState = RandStart; // the debris generator (Random.h)
};
static_assert(std::is_trivially_copyable_v<World>);

// Puts the world into its start state. Leaves the edition, FrameCount, the
// scroll offsets, the key tables, the enemies' moveTime and heading, the
// random generator and the whips of the other edition as they are.
void ResetGame(World& world);

// Back to World{}, built in place (a temporary of this size could overflow a
// small stack). For tests and tools that run several games on one world.
void ZeroWorld(World& world);

// The passes skip records they found parked when they last ran them (see
// Parked.h). Code that writes a bullet, debris, shot or whip table from
// outside its pass, as tests do, calls this before the next pass; ResetGame and
// ZeroWorld do.
void ForgetParked(World& world);
