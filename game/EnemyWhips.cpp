#include "game/Sections.h"
#include "game/Whip.h"
#include "game/World.h"

namespace {

PointF FromEnemy(int e) {
    return PointF{Enemies[e].x, Enemies[e].y};
}

// Only the enemy's height counts, not whether the slot is in play.
bool LowEnough(int e) {
    return Enemies[e].y >= 200;
}

PointF FarBelow(int) {
    return PointF{300, 2000};
}

float TurnBySlot(int e) {
    return e <= 8 ? -Pi / 21 : Pi / 21;
}

// Slots 0 to 2 have a whip record but never whip.
constexpr WhipParams EnemyWhipParams{EnemyWhips, 3,         EnemyCount - 1,
                                     FromEnemy,  LowEnough, FarBelow,
                                     TurnBySlot, 24,        30,
                                     30,         30,        -100,
                                     700,        -100,      868,
                                     0x000AFF,   nullptr,   EnemyWhipsParked};

} // namespace

void RunEnemyWhips(RenderTarget& target) {
    RunWhips(target, EnemyWhipParams);
}
