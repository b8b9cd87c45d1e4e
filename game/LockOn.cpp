#include "game/AssetTable.h"
#include "game/Sections.h"
#include "game/World.h"
#include "gfx/Draw.h"
#include "sound/SoundPlayer.h"

namespace {

// 400 by 300, from 350 to 50 above the ship's centre.
RectF SightRect() {
    return RectF{PlayerX - 200, PlayerY - 150 - 200, PlayerX + 200, PlayerY + 150 - 200};
}

// The state is not looked at: a free slot is parked far outside the zone.
bool Locked(const EnemySlot& enemy) {
    return enemy.x <= PlayerX + 200 && enemy.x + 60 >= PlayerX - 150 && enemy.y <= PlayerY + 50 &&
           enemy.y + 60 >= PlayerY - 300;
}

} // namespace

void RunLockPass(RenderTarget& target, SoundPlayer& sound) {
    for (const EnemySlot& enemy : Enemies) {
        if (!Locked(enemy))
            continue;
        target.DrawBitmap(BitmapId::SpriteSheet, SightRect(), LockPanelSprite);
        target.DrawBitmap(BitmapId::SpriteSheet,
                          RectF{enemy.x - 35, enemy.y - 35, enemy.x + 35, enemy.y + 35},
                          ReticleSprite);
        if (!SecondEdition)
            DrawGlowLine(target, 0x00FF00, PointF{PlayerX, PlayerY}, PointF{enemy.x, enemy.y});
        sound.Play("loc", false, nullptr);
    }
}

void DrawSightFrame(RenderTarget& target) {
    target.DrawBitmap(BitmapId::SpriteSheet, SightRect(), SightFrameSprite);
}
