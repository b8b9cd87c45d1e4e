#include "game/Sections.h"
#include "game/Whip.h"
#include "game/World.h"

namespace {

PointF FromEnemy(const World& world, int e) {
    return PointF{world.Enemies[e].x, world.Enemies[e].y};
}

// Only the enemy's height counts, not whether the slot is in play.
bool LowEnough(const World& world, int e) {
    return world.Enemies[e].y >= 200;
}

PointF FarBelow(const World&, int) {
    return PointF{300, 2000};
}

float TurnBySlot(int e) {
    return e <= 8 ? -Pi / 21 : Pi / 21;
}

constexpr auto Table = InWorld<&World::EnemyWhips>;
constexpr auto Parked = InWorld<&World::EnemyWhipsParked>;

// Slots 0 to 2 have a whip record but never whip.
constexpr WhipParams EnemyWhipParams{
    Table, Parked, 3,  EnemyCount - 1, FromEnemy, LowEnough, FarBelow, TurnBySlot, 24,
    30,    30,     30, -100,           700,       -100,      868,      0x000AFF,   nullptr};

} // namespace

void RunEnemyWhips(World& world, RenderTarget& target) {
    RunWhips(world, target, EnemyWhipParams);
}
