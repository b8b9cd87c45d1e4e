#include "game/Explosions.h"
#include "game/Sections.h"
#include "game/Whip.h"
#include "game/World.h"

namespace {

constexpr float FirstWhipTime = 60;
constexpr int KillingSegment = 18;

PointF FromShip(const World& world, int) {
    return PointF{world.PlayerX, world.PlayerY};
}

// Height only: a free slot is parked far above and never passes.
bool InView(const World& world, int e) {
    return world.Enemies[e].y >= -160;
}

PointF AtEnemy(const World& world, int e) {
    return PointF{world.Enemies[e].x, world.Enemies[e].y};
}

float BySide(int e) {
    return e % 2 ? -Pi / 21 : Pi / 21;
}

// A segment inside the enemy's box is absorbed; only segment 18 kills. The
// box's sums are kept in this order, as float rounding of each step counts.
void Strike(World& world, Whip& whip, int e, int k) {
    EnemySlot& enemy = world.Enemies[e];
    WhipSegment& s = whip.segments[k];
    if (!(enemy.x + 10 - 30 < s.x && s.x < enemy.x + 50 - 30 && enemy.y - 10 < s.y &&
          s.y < enemy.y + 30))
        return;
    s.state = 0;
    if (k != KillingSegment)
        return;
    enemy.hit = 1.0f;
    SpawnExplosion(world, enemy.x, enemy.y);
    whip.active = 0;
    whip.age = WhipArmed;
}

constexpr auto Table = InWorld<&World::ShipWhips>;
constexpr auto Parked = InWorld<&World::ShipWhipsParked>;

constexpr WhipParams ShipWhipParams{
    Table, Parked, 0,  EnemyCount - 1, FromShip, InView, AtEnemy, BySide,   18,
    25,    30,     30, -800,           1400,     -100,   1168,    0x00AA00, Strike};

} // namespace

// Second edition only; RunFrame calls it between the lock pass and the sight frame.
void RunShipWhips(World& world, RenderTarget& target) {
    if (world.StageTime < FirstWhipTime)
        return;
    RunWhips(world, target, ShipWhipParams);
}
