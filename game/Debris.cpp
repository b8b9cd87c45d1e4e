#include "game/Debris.h"

#include "game/AssetTable.h"
#include "game/Parked.h"
#include "game/Random.h"
#include "game/World.h"
#include "gfx/Draw.h"
#include "sound/SoundPlayer.h"

namespace {

constexpr int LastSpark = 160; // 0 to 160 sparks, 161 to 220 chunks
constexpr int LastSparkA = 80; // sparks 0 to 80 are kind A
constexpr int ReleasedPerBurst = 220;
constexpr float SparkLife = 100;

void Park(DebrisParticle& p) {
    p = ParkedParticle;
}

void Release(uint32_t& rand, DebrisParticle& p, int j, const EnemySlot& enemy) {
    // Separate statements: the draws must be taken in this order.
    if (j <= LastSpark) {
        const int a = Rand(rand), b = Rand(rand), c = Rand(rand), d = Rand(rand);
        p.x = enemy.x + 22;
        p.y = (enemy.y + 22) - 25;
        p.vx = static_cast<float>(a % 22 - b % 22 + 4);
        p.vy = static_cast<float>(c % 22 - d % 22 - 14);
    } else {
        const int e = Rand(rand), f = Rand(rand), g = Rand(rand);
        p.x = enemy.x + 15;
        p.y = (enemy.y + 15) - 25;
        p.vx = static_cast<float>(e % 4 - f % 4);
        p.vy = static_cast<float>(g % 12 + 4);
    }
    p.age = 0;
    p.state = 1;
}

// Moves and ages a flying particle; returns where it is drawn in this frame,
// also when it has just aged out.
RectF Fly(DebrisParticle& p, int j) {
    p.x += p.vx;
    p.y += p.vy;
    if (j <= LastSpark) {
        if (p.age >= 0 && p.age <= SparkLife)
            p.age += 1;
        if (p.age >= SparkLife)
            p.state = 0;
        return RectF{p.x - 8, p.y - 8, p.x + 8, p.y + 8};
    }
    return RectF{p.x - 15, p.y - 15, p.x + 15, p.y + 15};
}

const RectF& SpriteOf(int j) {
    return j > LastSpark ? ChunkSprite : j <= LastSparkA ? SparkASprite : SparkBSprite;
}

// The ship's box for debris, taken once per row: nothing in the row moves the ship.
struct ShipBox {
    float right, left, bottom, top;
};

ShipBox CurrentShipBox(const World& world) {
    return ShipBox{world.PlayerX + 50, world.PlayerX, world.PlayerY + 100, world.PlayerY};
}

bool Gone(const DebrisParticle& p, const ShipBox& ship) {
    const bool out = p.x <= -100 || p.x >= 700 || p.y <= -100 || p.y >= 868;
    return out || (p.x <= ship.right && ship.left <= p.x + 16 && p.y <= ship.bottom &&
                   ship.top <= p.y + 16);
}

} // namespace

void RemoveEnemy(EnemySlot& enemy) {
    enemy.x = ParkX;
    enemy.y = ParkY;
    enemy.state = 0;
    enemy.dyingTime = 0;
    enemy.hit = 0;
    enemy.moveTime = 0;
    enemy.heading = 0;
}

namespace {

// A row with a burst to run or a particle not known to be parked.
[[gnu::noinline]] void RunRow(World& world, int slot, RenderTarget& target, SoundPlayer& sound) {
    EnemySlot& enemy = world.Enemies[slot];
    DebrisParticle(&row)[DebrisPerSlot] = world.Debris[slot];
    auto& parked = world.DebrisParked[slot];
    const bool bursting = enemy.hit > 0; // and hit only falls within the loop
    const ShipBox ship = CurrentShipBox(world);
    // Whether particle j is parked after its run.
    auto fly = [&](int j) {
        DebrisParticle& p = row[j];
        if (p.state != 1) {
            if (IsParked(p))
                return true;
            // A particle within the bounds of Gone is never at the park point.
            const bool gone = Gone(p, ship);
            if (gone)
                Park(p);
            return gone;
        }
        // Drawn after the rest of its run, which the drawing cannot tell: it
        // sees nothing of the world.
        const RectF drawn = Fly(p, j);
        const bool gone = Gone(p, ship);
        if (gone)
            Park(p);
        target.DrawBitmap(BitmapId::SpriteSheet, drawn, SpriteOf(j));
        return gone;
    };
    auto run = [&](int j) {
        // dyingTime rises once per index, so a whole burst happens in this loop.
        if (enemy.hit > 0) {
            enemy.dyingTime += 1;
            if (world.SecondEdition && enemy.dyingTime == 2)
                sound.Play("hit");
            if (enemy.dyingTime >= 1 && enemy.dyingTime <= ReleasedPerBurst)
                Release(world.RandState, row[j], j, enemy);
            if (enemy.dyingTime >= ReleasedPerBurst + 1)
                RemoveEnemy(enemy);
        }
        return fly(j);
    };
    if (bursting)
        parked.RunAll(run);
    else
        parked.RunUnparked(fly);
}

} // namespace

// Most rows are wholly parked in most frames: they are told apart before the
// row's run is set up.
void RunDebris(World& world, int slot, RenderTarget& target, SoundPlayer& sound) {
    if (world.Enemies[slot].hit > 0 || !world.DebrisParked[slot].AllParked())
        RunRow(world, slot, target, sound);
}
