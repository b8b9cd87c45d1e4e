#include "game/Explosions.h"
#include "game/Sections.h"
#include "game/Whip.h"
#include "game/World.h"

namespace {

constexpr float FirstWhipTime = 60;
constexpr int KillingSegment = 18;

PointF FromShip(int) {
    return PointF{PlayerX, PlayerY};
}

// Height only: a free slot is parked far above and never passes.
bool InView(int e) {
    return Enemies[e].y >= -160;
}

PointF AtEnemy(int e) {
    return PointF{Enemies[e].x, Enemies[e].y};
}

float BySide(int e) {
    return e % 2 ? -Pi / 21 : Pi / 21;
}

// A segment inside the enemy's box is absorbed; only segment 18 kills. The
// box's sums are kept in this order, as float rounding of each step counts.
void Strike(Whip& whip, int e, int k) {
    EnemySlot& enemy = Enemies[e];
    WhipSegment& s = whip.segments[k];
    if (!(enemy.x + 10 - 30 < s.x && s.x < enemy.x + 50 - 30 && enemy.y - 10 < s.y &&
          s.y < enemy.y + 30))
        return;
    s.state = 0;
    if (k != KillingSegment)
        return;
    enemy.hit = 1.0f;
    SpawnExplosion(enemy.x, enemy.y);
    whip.active = 0;
    whip.age = WhipArmed;
}

constexpr WhipParams ShipWhipParams{
    ShipWhips, 0,  EnemyCount - 1, FromShip, InView, AtEnemy, BySide,   18,     25,
    30,        30, -800,           1400,     -100,   1168,    0x00AA00, Strike, ShipWhipsParked};

} // namespace

// Second edition only; RunFrame calls it between the lock pass and the sight frame.
void RunShipWhips(RenderTarget& target) {
    if (StageTime < FirstWhipTime)
        return;
    RunWhips(target, ShipWhipParams);
}
