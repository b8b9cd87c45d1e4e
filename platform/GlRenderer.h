// The render target of the window: OpenGL 3.3 core, batched in call order.
#pragma once

#include <memory>
#include <string>

#include "gfx/Draw.h"
#include "gfx/Image.h"
#include "platform/PlayArea.h"

class TextFace;

class GlRenderer final : public RenderTarget {
public:
    // Needs a current OpenGL 3.3 core context (a window's or an offscreen one).
    // Returns null and the reason when the context is unusable. `face` is the
    // text face, made once at start-up, kept over every re-creation.
    static std::unique_ptr<GlRenderer> Create(std::shared_ptr<TextFace> face, std::string& error);
    // The same with a face of its own (offscreen renderers); null and the
    // reason also when no font can be opened.
    static std::unique_ptr<GlRenderer> Create(std::string& error);
    ~GlRenderer() override;

    // The device bitmap of `id` from a decoded frame; false when it cannot be made.
    bool CreateBitmap(BitmapId id, const ImageFrame& frame);

    // A frame drawn into a drawable of this many pixels; game coordinates stay
    // 600 x 720 and are scaled to it (high-density displays).
    void BeginDraw(int pixelWidth, int pixelHeight);
    // The same into `area` of a larger drawable; the rest of it is black.
    void BeginDraw(const PlayArea& area, int drawableWidth, int drawableHeight);
    void Clear(const ColorF& color);
    // Draws everything batched since BeginDraw, and keeps the batch.
    void EndDraw();

    // The shell's presentation, none of it seen by the game.
    // The last frame drawn again, into a new place if the drawable changed,
    // without a game step (a paused game, a resized window).
    void Redraw(const PlayArea& area, int drawableWidth, int drawableHeight);
    // The play area as drawn so far, top row first, opaque RGBA.
    bool ReadPlayArea(ImageFrame& frame);
    // A line of text in a dark band at the top of the play area, over
    // whatever was drawn; empty draws nothing.
    void DrawNotice(std::string_view text);
    // A replay's progress over the bottom of the play area: a line of text
    // above a thin bar filled to `fraction`; a negative one draws nothing.
    void DrawProgress(float fraction, std::string_view text);

    // Whether a one-pass backdrop is composited by the CPU and copied into
    // the frame, which on a software rasteriser costs a fraction of its
    // shader; on for one from creation. The pixels are the same to a
    // rounding either way.
    void SetCpuBackdrop(bool on);

    // What the last EndDraw drew: primitives, and the runs they were drawn in.
    struct FrameStats {
        size_t primitives = 0, batches = 0;
        bool cpuBackdrop = false; // a one-pass backdrop composited by the CPU
    };
    FrameStats LastFrameStats() const;

    // RenderTarget
    void SetColor(const ColorF& color) override;
    void DrawBitmap(BitmapId bitmap, const RectF& dst, const RectF& src) override;
    void DrawLine(const PointF& from, const PointF& to, float width) override;
    void FillEllipse(const PointF& center, float radiusX, float radiusY) override;
    void SetTextAlignment(TextAlignment alignment) override;
    void DrawText(std::string_view text, const RectF& layout) override;
    void GlowLine(uint32_t rgb, const PointF& from, const PointF& to) override;

private:
    struct Impl;
    GlRenderer();
    std::unique_ptr<Impl> impl_;
};
