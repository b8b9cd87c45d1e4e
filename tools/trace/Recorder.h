// A render target and sound player that write each call as one trace line.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/Draw.h"
#include "sound/SoundPlayer.h"

class TraceRecorder final : public RenderTarget, public SoundPlayer {
public:
    TraceRecorder();

    // The frame's lines so far, each ending in '\n'.
    const std::string& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    void BeginFrame(int32_t frame, float stageTime);

    void SetColor(const ColorF& color) override;
    void DrawBitmap(BitmapId bitmap, const RectF& dst, const RectF& src) override;
    void DrawLine(const PointF& from, const PointF& to, float width) override;
    void FillEllipse(const PointF& center, float radiusX, float radiusY) override;
    void SetTextAlignment(TextAlignment alignment) override;
    void DrawText(std::string_view text, const RectF& layout) override;
    void GlowLine(uint32_t rgb, const PointF& from, const PointF& to) override;
    void Play(std::string_view name, bool loop, NotifyWindow* window) override;

private:
    void Num(float v);
    void Int(long long v);
    void Hex(uint32_t rgb);
    void BrushColor();
    void Rect(const RectF& r);

    std::string lines_;
    ColorF brush_{0, 0, 0, 1};
    TextAlignment alignment_ = TextAlignment::Leading;
};

// 64-bit FNV-1a of a byte string.
uint64_t Fnv1a64(std::string_view bytes);
