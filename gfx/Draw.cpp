/*
 * Draws a glow line as three overlaid strokes, which GlowLine uses unless a backend overrides it.
 */
#include "gfx/Draw.h"

void StrokeGlowLine(RenderTarget& target, uint32_t rgb, const PointF& from, const PointF& to) {
    const ColorF c = MakeColorF(rgb);
    // For 0xFFF000 the halo is about (5, 4.71, 0), deliberately left unclamped.
    target.SetColor(ColorF{5 * c.r, 5 * c.g, 5 * c.b, 0.5f});
    target.DrawLine(from, to, 8.0f);
    target.SetColor(ColorF{c.r, c.g, c.b, 0.7f});
    target.DrawLine(from, to, 4.0f);
    target.SetColor(ColorF{c.r, c.g, c.b, 1.0f});
    target.DrawLine(from, to, 2.0f);
}

void RenderTarget::GlowLine(uint32_t rgb, const PointF& from, const PointF& to) {
    StrokeGlowLine(*this, rgb, from, to);
}
