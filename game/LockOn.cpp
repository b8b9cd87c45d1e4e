/*
 * Marks each enemy inside a zone around the ship with a panel, a reticle, a sound and, outside the
 * second edition, a green line; the sight frame is drawn separately, locked or not. Positions are
 * only read here.
 */
#include "game/AssetTable.h"
#include "game/Sections.h"
#include "game/World.h"
#include "gfx/Draw.h"
#include "sound/SoundPlayer.h"

namespace {

// 400 by 300, from 350 to 50 above the ship's centre.
RectF SightRect(const World& world) {
    return RectF{world.PlayerX - 200, world.PlayerY - 150 - 200, world.PlayerX + 200,
                 world.PlayerY + 150 - 200};
}

// The state is not looked at: a free slot is parked far outside the zone.
bool Locked(const World& world, const EnemySlot& enemy) {
    // The 60 widens the zone to the left and upward: with the ship at (300, 600) an enemy locks
    // from x 90 to 500 and y 240 to 650.
    return enemy.x <= world.PlayerX + 200 && enemy.x + 60 >= world.PlayerX - 150 &&
           enemy.y <= world.PlayerY + 50 && enemy.y + 60 >= world.PlayerY - 300;
}

} // namespace

void RunLockPass(World& world, RenderTarget& target, SoundPlayer& sound) {
    for (const EnemySlot& enemy : world.Enemies) {
        if (!Locked(world, enemy))
            continue;
        // Repeated for each locked enemy, so three locks draw the panel three times.
        target.DrawBitmap(BitmapId::SpriteSheet, SightRect(world), LockPanelSprite);
        target.DrawBitmap(BitmapId::SpriteSheet,
                          RectF{enemy.x - 35, enemy.y - 35, enemy.x + 35, enemy.y + 35},
                          ReticleSprite);
        if (!world.SecondEdition)
            DrawGlowLine(target, 0x00FF00, PointF{world.PlayerX, world.PlayerY},
                         PointF{enemy.x, enemy.y});
        sound.Play("loc");
    }
}

void DrawSightFrame(World& world, RenderTarget& target) {
    target.DrawBitmap(BitmapId::SpriteSheet, SightRect(world), SightFrameSprite);
}
