#include "game/Explosions.h"

#include "game/World.h"
#include "gfx/Draw.h"

// A full table drops the explosion; the hit itself still counts.
void SpawnExplosion(World& world, float x, float y) {
    for (Explosion& e : world.Explosions) {
        if (e.life != 0)
            continue;
        e.life = 6;
        e.x = e.targetX = x;
        e.y = e.targetY = y;
        e.baseDiameter = 32;
        e.scale = 0.5f;
        e.targetScale = 4.0f;
        e.alpha = 0.6f;
        e.targetAlpha = 0.1f;
        e.color = 0xFFFFF0;
        // The steps are planned once, over the whole life.
        const float n = static_cast<float>(e.life);
        e.alphaStep = (e.targetAlpha - e.alpha) / n;
        e.scaleStep = (e.targetScale - e.scale) / n;
        e.stepX = (e.targetX - e.x) / n;
        e.stepY = (e.targetY - e.y) / n;
        e.color &= 0xFFFFFF;
        return;
    }
}

// Advanced before drawing, so the first drawing already shows one step.
void DrawExplosions(World& world, RenderTarget& target) {
    for (Explosion& e : world.Explosions) {
        if (e.life == 0)
            continue;
        e.alpha += e.alphaStep;
        e.scale += e.scaleStep;
        e.x += e.stepX;
        e.y += e.stepY;
        e.life -= 1;
        target.SetColor(MakeColorF(e.color, e.alpha));
        const float r = e.baseDiameter * e.scale / 2;
        target.FillEllipse(PointF{e.x, e.y}, r, r);
        target.FillEllipse(PointF{e.x - 30, e.y - 30}, r, r);
        target.FillEllipse(PointF{e.x + 30, e.y - 30}, r, r);
    }
}
