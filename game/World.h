// The game world: every table and scalar of play, fixed-size and static.
// Records keep their fields in the order the design lists them.
#pragma once

#include <cstdint>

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

// Fixed for the run; set before ResetGame.
extern bool SecondEdition;

extern int32_t FrameCount;
extern float StageTime;
extern float FarScroll, NearScroll;
extern float PlayerX, PlayerY;
extern float OptionX[OptionCount], OptionY[OptionCount];
extern uint8_t KeyDown[256];  // by virtual-key code; written only by DeliverKey (Keys.h)
extern uint8_t KeyLatch[256]; // and KeyPressedOnce

extern ShotSlot PlayerShots[MaxShots];
extern ShotSlot OptionShots[OptionCount][MaxShots];
extern EnemySlot Enemies[EnemyCount];
extern Explosion Explosions[ExplosionCount];
extern Whip OptionWhips[OptionCount];
extern Whip EnemyWhips[EnemyCount];
extern Whip ShipWhips[EnemyCount]; // second edition, in place of OptionWhips
extern EnemyShot RingShots[RingGroups][EnemyCount][RingShotsPerSlot];      // [group - 1]
extern EnemyShot TwinStreams[StreamCount][EnemyCount][StreamShotsPerSlot]; // A, B
extern uint32_t StreamCursor[EnemyCount];
extern EnemyShot Volleys[EnemyCount];
extern EnemyShot FanShotsA[FanGroups][EnemyCount][FanShotsPerSlot]; // [group - 1]
extern EnemyShot FanShotsB[FanGroups][EnemyCount][FanShotsPerSlot];
extern DebrisParticle Debris[EnemyCount][DebrisPerSlot];

// Puts the world into its start state. Leaves FrameCount, the scroll offsets,
// the key tables and the enemies' moveTime and heading as they are.
void ResetGame();

// The state at program start: every table and scalar zero, the random
// generator at its first draw, the first edition. For tests and tools that run
// several games in one process.
void ZeroWorld();

// The passes skip records they found parked when they last ran them (see
// Parked.h). Code that writes a bullet, debris, shot or whip table from
// outside its pass, as tests do, calls this before the next pass; ResetGame and
// ZeroWorld do.
void ForgetParked();
