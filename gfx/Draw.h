// The drawing vocabulary: everything the game draws goes through RenderTarget.
// The game core sees only this header; the real renderer, the trace recorder
// and the test doubles implement it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct PointF {
    float x, y;
};

// The play area the game draws, in client-area pixels: renderers scale it to
// their drawable, the window opens at a multiple of it.
constexpr int PlayAreaWidth = 600, PlayAreaHeight = 720;

// (left, top, right, bottom) in client-area pixels, or bitmap pixels for a source.
struct RectF {
    float left, top, right, bottom;
};

struct ColorF {
    float r, g, b, a;
};

// 0xRRGGBB plus a separate alpha, each channel divided by 255 in float.
constexpr ColorF MakeColorF(uint32_t rgb, float alpha = 1.0f) {
    return ColorF{static_cast<float>((rgb >> 16) & 0xFF) / 255.f,
                  static_cast<float>((rgb >> 8) & 0xFF) / 255.f,
                  static_cast<float>(rgb & 0xFF) / 255.f, alpha};
}

// The game's two bitmaps.
// The game's bitmaps, each made from its picture of game/AssetTable.h.
enum class BitmapId : uint8_t {
    SpriteSheet, // SpriteSheetFile
    Background,  // BackgroundFile
    Count        // how many there are; not a bitmap
};
constexpr size_t BitmapCount = static_cast<size_t>(BitmapId::Count);

// LargeTextFormat's paragraph alignment.
enum class TextAlignment : uint8_t { Leading, Center };

// The render target as the game draws on it, with the one brush (SharedBrush),
// the round-capped stroke style (GlowStrokeStyle) and the one text format
// (LargeTextFormat) folded in. No transform is ever set: game coordinates are
// client-area coordinates. Every draw is made in call order.
class RenderTarget {
public:
    virtual ~RenderTarget() = default;

    // SharedBrush.SetColor. Channels above 1 are kept as given (the glow halo).
    virtual void SetColor(const ColorF& color) = 0;

    // Opacity 1, linear filtering; src in the bitmap's own pixels.
    virtual void DrawBitmap(BitmapId bitmap, const RectF& dst, const RectF& src) = 0;

    // A line in the brush colour, round caps at both ends.
    virtual void DrawLine(const PointF& from, const PointF& to, float width) = 0;

    // A filled ellipse in the brush colour.
    virtual void FillEllipse(const PointF& center, float radiusX, float radiusY) = 0;

    virtual void SetTextAlignment(TextAlignment alignment) = 0;

    // UTF-8 text, lines separated by '\n', laid out from the top of `layout`,
    // not clipped, in the brush colour.
    virtual void DrawText(std::string_view text, const RectF& layout) = 0;

    // One glow line: by default the three strokes of StrokeGlowLine. A backend
    // may draw it as one primitive, provided the picture is the same and the
    // brush ends holding the opaque colour.
    virtual void GlowLine(uint32_t rgb, const PointF& from, const PointF& to);
};

// The three strokes, widest first: halo (5r, 5g, 5b) at 0.5 and width 8, body
// at 0.7 and width 4, core at 1.0 and width 2. The brush ends opaque (r, g, b).
void StrokeGlowLine(RenderTarget& target, uint32_t rgb, const PointF& from, const PointF& to);

// How the game draws every shot and enemy bullet.
inline void DrawGlowLine(RenderTarget& target, uint32_t rgb, const PointF& from, const PointF& to) {
    target.GlowLine(rgb, from, to);
}
