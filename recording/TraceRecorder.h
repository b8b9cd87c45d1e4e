// A render target and sound player that write each call as one trace line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gfx/Draw.h"
#include "recording/FloatText.h"
#include "sound/SoundPlayer.h"

class TraceRecorder final : public RenderTarget, public SoundPlayer {
public:
    // Keeping the lines, or only their digest (hashed as they are written).
    explicit TraceRecorder(bool keepLines);

    // The frame's lines so far, each ending in '\n' (kept lines only).
    const std::string& Lines() const { return lines_; }
    // The 64-bit FNV-1a of the frame's lines so far (digest only).
    uint64_t Digest() const { return hash_; }
    void BeginFrame(int32_t frame, float stageTime);

    void SetColor(const ColorF& color) override;
    void DrawBitmap(BitmapId bitmap, const RectF& dst, const RectF& src) override;
    void DrawLine(const PointF& from, const PointF& to, float width) override;
    void FillEllipse(const PointF& center, float radiusX, float radiusY) override;
    void SetTextAlignment(TextAlignment alignment) override;
    void DrawText(std::string_view text, const RectF& layout) override;
    void GlowLine(uint32_t rgb, const PointF& from, const PointF& to) override;
    void Play(std::string_view name) override;

private:
    void Put(const char* bytes, size_t size);
    void Put(char c) { Put(&c, 1); }
    void Num(float v);
    void Hex(uint32_t rgb);
    void BrushColor();
    void Rect(const RectF& r);

    // The same few hundred values come back every frame (parked objects,
    // fixed rectangles), so each one's text is made once and kept here.
    struct CachedNum {
        uint32_t bits;
        uint8_t size;                // 0: empty
        char text[1 + FloatTextMax]; // with its leading space
    };
    static constexpr int CacheBits = 12;

    const bool keepLines_;
    std::string lines_;
    uint64_t hash_ = 0;
    ColorF brush_{0, 0, 0, 1};
    TextAlignment alignment_ = TextAlignment::Leading;
    CachedNum cache_[1 << CacheBits] = {};
};

constexpr uint64_t Fnv1aBasis = 14695981039346656037ull;
constexpr uint64_t Fnv1aPrime = 1099511628211ull;

// 64-bit FNV-1a of a byte string, continuing from `hash`.
inline uint64_t Fnv1a64(std::string_view bytes, uint64_t hash = Fnv1aBasis) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= Fnv1aPrime;
    }
    return hash;
}
