// Hands every drawing and sound call on to two receivers, e.g. a real device
// and the trace recorder.
#pragma once

#include "gfx/Draw.h"
#include "sound/SoundPlayer.h"

// Repeats a call to `a_` and then to `b_` with the same arguments, so the second receiver sees it
// after the first has returned. Nothing is stored or reordered, which keeps both receivers on the
// same sequence of calls. The receivers are held by reference and must outlive the tee.
class TeeTarget final : public RenderTarget {
public:
    TeeTarget(RenderTarget& a, RenderTarget& b) : a_(a), b_(b) {}
    void SetColor(const ColorF& c) override { a_.SetColor(c), b_.SetColor(c); }
    void DrawBitmap(BitmapId id, const RectF& d, const RectF& s) override {
        a_.DrawBitmap(id, d, s), b_.DrawBitmap(id, d, s);
    }
    void DrawLine(const PointF& f, const PointF& t, float w) override {
        a_.DrawLine(f, t, w), b_.DrawLine(f, t, w);
    }
    void FillEllipse(const PointF& c, float rx, float ry) override {
        a_.FillEllipse(c, rx, ry), b_.FillEllipse(c, rx, ry);
    }
    void SetTextAlignment(TextAlignment al) override {
        a_.SetTextAlignment(al), b_.SetTextAlignment(al);
    }
    void DrawText(std::string_view t, const RectF& l) override {
        a_.DrawText(t, l), b_.DrawText(t, l);
    }
    void GlowLine(uint32_t rgb, const PointF& f, const PointF& t) override {
        a_.GlowLine(rgb, f, t), b_.GlowLine(rgb, f, t);
    }

private:
    RenderTarget& a_;
    RenderTarget& b_;
};

// Sounds go out in the same fixed order, `a_` before `b_`. Both receivers get the same view of the
// name, so its characters must stay valid until the second call returns.
class TeeSound final : public SoundPlayer {
public:
    TeeSound(SoundPlayer& a, SoundPlayer& b) : a_(a), b_(b) {}
    void Play(std::string_view name) override { a_.Play(name), b_.Play(name); }

private:
    SoundPlayer& a_;
    SoundPlayer& b_;
};
