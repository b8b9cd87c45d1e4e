#include "game/AssetTable.h"
#include "game/Explosions.h"
#include "game/Keys.h"
#include "game/Parked.h"
#include "game/Sections.h"
#include "game/World.h"
#include "gfx/Draw.h"
#include "sound/SoundPlayer.h"

namespace {

constexpr float ShipStep = 8;
constexpr float ShotSpeed = 16;
constexpr uint32_t ShotColor = 0x0FFF00;

using ShotsFree = ParkedSet<MaxShots>;

void Fire(ShotSlot (&table)[MaxShots], ShotsFree& free, float x, float y) {
    for (int k = 0; k < MaxShots; ++k) {
        ShotSlot& s = table[k];
        if (s.state < 1) {
            s.state = 1;
            s.x = x;
            s.y = y;
            free.Note(k, false);
            return;
        }
    }
}

// The enemies in play, in slot order, as the shots' pass sees them: nothing in
// the pass moves an enemy or takes it out of play.
struct Targets {
    int count;
    int slot[EnemyCount];

    explicit Targets(const World& world) : count(0) {
        for (int e = 0; e < EnemyCount; ++e)
            if (world.Enemies[e].state > 0)
                slot[count++] = e;
    }
};

// Every enemy in play is tested, whatever the shot's state has become: one
// shot hits each enemy it touches this frame, and an enemy stays hittable
// until the enemy pass removes it later in the frame.
void HitTest(World& world, ShotSlot& s, const Targets& targets, SoundPlayer& sound) {
    for (int n = 0; n < targets.count; ++n) {
        EnemySlot& e = world.Enemies[targets.slot[n]];
        const float dx = s.x - e.x, dy = s.y - e.y;
        if (dx * dx + dy * dy < 900) {
            s.state -= 1;
            sound.Play("hit");
            e.hit = 1.0f;
            SpawnExplosion(world, e.x, e.y);
        }
    }
}

// Drawn where they stand, then moved, then tested at the new point; no
// targets: the shots pass through. Only the shots that were flying when last
// run, or fired since, are looked at.
void RunTable(World& world, RenderTarget& target, SoundPlayer& sound, ShotSlot (&table)[MaxShots],
              ShotsFree& free, bool twinStreaks, const Targets* targets) {
    free.RunUnparked([&](int k) {
        ShotSlot& s = table[k];
        if (s.state < 1)
            return true;
        if (twinStreaks) {
            DrawGlowLine(target, ShotColor, PointF{s.x - 10, s.y - 40}, PointF{s.x - 10, s.y - 80});
            DrawGlowLine(target, ShotColor, PointF{s.x + 10, s.y - 40}, PointF{s.x + 10, s.y - 80});
        } else {
            DrawGlowLine(target, ShotColor, PointF{s.x, s.y - 40}, PointF{s.x, s.y - 80});
        }
        s.y -= ShotSpeed;
        if (targets)
            HitTest(world, s, *targets, sound);
        if (s.y < -32)
            s.state = 0;
        return s.state < 1;
    });
}

} // namespace

void MoveShip(World& world) {
    if (world.KeyDown[VkLeft])
        world.PlayerX -= ShipStep;
    if (world.KeyDown[VkRight])
        world.PlayerX += ShipStep;
    if (world.KeyDown[VkUp])
        world.PlayerY -= ShipStep;
    if (world.KeyDown[VkDown])
        world.PlayerY += ShipStep;
    if (world.PlayerX < 24)
        world.PlayerX = 24;
    if (world.PlayerX > 576)
        world.PlayerX = 576;
    if (world.PlayerY < 400)
        world.PlayerY = 400;
    if (world.PlayerY > 696)
        world.PlayerY = 696;
}

// The options fire from their anchors of the previous frame: the anchors
// follow the ship only after the shots have run.
void FireVolley(World& world) {
    if (!KeyPressedOnce(world, VkSpace))
        return;
    Fire(world.PlayerShots, world.PlayerShotsFree, world.PlayerX, world.PlayerY - 18);
    for (int k = 0; k < OptionCount; ++k)
        Fire(world.OptionShots[k], world.OptionShotsFree[k], world.OptionX[k],
             world.OptionY[k] - 6);
}

void RunShots(World& world, RenderTarget& target, SoundPlayer& sound) {
    // The second edition's shots pass through enemies.
    const Targets inPlay(world);
    const Targets* targets = world.SecondEdition ? nullptr : &inPlay;
    RunTable(world, target, sound, world.PlayerShots, world.PlayerShotsFree, true, targets);
    for (int k = 0; k < OptionCount; ++k)
        RunTable(world, target, sound, world.OptionShots[k], world.OptionShotsFree[k], false,
                 targets);
}

void DrawShip(World& world, RenderTarget& target) {
    target.DrawBitmap(
        BitmapId::SpriteSheet,
        RectF{world.PlayerX - 25, world.PlayerY - 50, world.PlayerX + 25, world.PlayerY + 50},
        ShipSprite);
}
