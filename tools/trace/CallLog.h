// A render target and sound player that keep every call as data: what the
// tests look at, and what the render benchmark replays.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gfx/Draw.h"
#include "sound/SoundPlayer.h"

struct DrawCall {
    enum Kind { Bitmap, Line, Ellipse, Text, Glow };
    Kind kind = Bitmap;
    ColorF color{};     // brush colour at the call (Line, Ellipse, Text)
    BitmapId bitmap{};  // Bitmap
    RectF dst{}, src{}; // Bitmap; dst is the layout rectangle of Text
    PointF a{}, b{};    // Line and Glow end points; Ellipse centre in a
    float width = 0;    // Line width; Ellipse radii in width and (b.x, b.y)
    uint32_t rgb = 0;   // Glow
    std::string text;   // Text
    TextAlignment alignment{};
};

// Keeps glow lines whole unless `strokes` is set, in which case they go
// through the three-stroke default.
class CallLog : public RenderTarget, public SoundPlayer {
public:
    explicit CallLog(bool strokes = false) : strokes_(strokes) {}

    std::vector<DrawCall> calls;
    std::vector<std::string> sounds;
    ColorF brush{0, 0, 0, 1};
    TextAlignment alignment = TextAlignment::Leading;

    void SetColor(const ColorF& c) override { brush = c; }
    void DrawBitmap(BitmapId id, const RectF& dst, const RectF& src) override {
        DrawCall c;
        c.kind = DrawCall::Bitmap;
        c.bitmap = id, c.dst = dst, c.src = src;
        calls.push_back(c);
    }
    void DrawLine(const PointF& from, const PointF& to, float width) override {
        DrawCall c;
        c.kind = DrawCall::Line;
        c.color = brush, c.a = from, c.b = to, c.width = width;
        calls.push_back(c);
    }
    void FillEllipse(const PointF& center, float rx, float ry) override {
        DrawCall c;
        c.kind = DrawCall::Ellipse;
        c.color = brush, c.a = center, c.width = rx, c.b = PointF{rx, ry};
        calls.push_back(c);
    }
    void SetTextAlignment(TextAlignment a) override { alignment = a; }
    void DrawText(std::string_view text, const RectF& layout) override {
        DrawCall c;
        c.kind = DrawCall::Text;
        c.color = brush, c.text = text, c.dst = layout, c.alignment = alignment;
        calls.push_back(c);
    }
    void GlowLine(uint32_t rgb, const PointF& from, const PointF& to) override {
        if (strokes_)
            return RenderTarget::GlowLine(rgb, from, to);
        DrawCall c;
        c.kind = DrawCall::Glow;
        c.rgb = rgb, c.a = from, c.b = to;
        calls.push_back(c);
        brush = MakeColorF(rgb);
    }
    void Play(std::string_view name) override { sounds.emplace_back(name); }

    std::vector<DrawCall> Of(DrawCall::Kind kind) const {
        std::vector<DrawCall> out;
        for (const DrawCall& c : calls)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }
    void Clear() { calls.clear(), sounds.clear(); }

private:
    bool strokes_;
};
