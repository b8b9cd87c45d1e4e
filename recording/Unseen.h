// A render target and sound player that drop every call: frames run unseen,
// as a fast-forward or a benchmark of the core alone runs them.
#pragma once

#include "gfx/Draw.h"
#include "sound/SoundPlayer.h"

class Unseen final : public RenderTarget, public SoundPlayer {
public:
    void SetColor(const ColorF&) override {}
    void DrawBitmap(BitmapId, const RectF&, const RectF&) override {}
    void DrawLine(const PointF&, const PointF&, float) override {}
    void FillEllipse(const PointF&, float, float) override {}
    void SetTextAlignment(TextAlignment) override {}
    void DrawText(std::string_view, const RectF&) override {}
    void GlowLine(uint32_t, const PointF&, const PointF&) override {}
    void Play(std::string_view) override {}
};
