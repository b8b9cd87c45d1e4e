// The render device of the window: the render target and the two bitmaps made
// on it, as the shell makes and loses them (app/DeviceResources).
#pragma once

#include <string>
#include <string_view>

#include "gfx/Draw.h"
#include "gfx/Image.h"

// What the window draws with. The real one is a GL context and its renderer
// (platform/GameWindow); tests use a fake.
class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    // Made once before the window is shown, kept to the end.
    virtual bool CreateIndependentResources(std::string& error) = 0;
    virtual void ReleaseIndependentResources() = 0;

    // The render target, or null while there is none.
    virtual RenderTarget* Target() = 0;
    virtual bool CreateTarget(std::string& error) = 0;
    // On the current target; false when it cannot be made.
    virtual bool CreateBitmap(BitmapId id, const ImageFrame& frame) = 0;
    // Drops the target and everything made on it.
    virtual void DiscardTarget() = 0;

    // Only between BeginDraw and EndDraw, with a target present.
    virtual void BeginDraw() = 0;
    virtual void Clear(const ColorF& color) = 0;
    // Presents the frame; false when the device was lost meanwhile.
    virtual bool EndDraw() = 0;

    // Makes the next EndDraw report a loss, as a real device loss would.
    virtual void ForceLoss() = 0;

    // The shell's own presentation, none of it seen by the game. Presents the
    // last frame again without a game step, fitted to the window as it is
    // now, with the notice over it; `capture`, when given, first receives the
    // play area as drawn. False without a target.
    virtual bool Present(ImageFrame* capture) {
        (void)capture;
        return false;
    }
    // A line shown over every presented frame until replaced; empty for none.
    virtual void SetNotice(std::string_view text) { (void)text; }
    // A replay's progress: a thin bar filled to `fraction` (0 to 1) under a
    // line of text, at the bottom of the play area over every presented
    // frame; a negative fraction hides it.
    virtual void SetProgress(float fraction, std::string_view text) {
        (void)fraction;
        (void)text;
    }
};
