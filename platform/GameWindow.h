// The main window and the device it draws with: an OpenGL 3.3 core context
// made at the first paint, and the renderer on it.
#pragma once

#include <memory>
#include <string>

#include "gfx/Device.h"
#include "platform/PresentPacer.h"

struct SDL_Window;
class GlRenderer;
class TextFace;

class GameWindow final : public RenderDevice {
public:
    GameWindow();
    ~GameWindow() override;

    // A fixed-size window with this client area, hidden and untitled until
    // Show, centred in the usable area of the first display (with the window
    // manager's frame, once Show has learned it). False with the
    // reason on failure.
    bool Open(const char* title, int width, int height, std::string& error);

    // The title bar's and the task switcher's picture, from PNG bytes; a
    // picture that does not decode leaves the window without one.
    void SetIcon(const unsigned char* png, unsigned long size);

    // Makes the context the renderer will draw with, so that a machine
    // without OpenGL 3.3 is told so before the window shows; the first
    // CreateTarget takes it. False with the reason, and no context kept.
    bool CheckOpenGl(std::string& error);
    // Makes the renderer ahead of the first CreateTarget, which takes it:
    // needs the context of CheckOpenGl and the text face. It draws each kind
    // of primitive once into the hidden window, so that the driver compiles
    // its shader variants now rather than at the first frame. What cannot be
    // made here is made again by CreateTarget, which tells why it fails.
    void PrepareTarget();
    void Show();
    SDL_Window* Handle() const { return window_; }

    // RenderDevice
    bool CreateIndependentResources(std::string& error) override;
    void ReleaseIndependentResources() override;
    RenderTarget* Target() override;
    bool CreateTarget(std::string& error) override;
    bool CreateBitmap(BitmapId id, const ImageFrame& frame) override;
    void DiscardTarget() override;
    void BeginDraw() override;
    void Clear(const ColorF& color) override;
    bool EndDraw() override;
    void ForceLoss() override { lossForced_ = true; }
    bool Present(ImageFrame* capture) override;
    void SetNotice(std::string_view text) override { notice_ = text; }
    void SetProgress(float fraction, std::string_view text) override {
        progressFraction_ = fraction;
        progress_ = text;
    }

private:
    void CentreFrame();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;        // SDL_GLContext
    std::shared_ptr<TextFace> face_; // device-independent: outlives every renderer
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<GlRenderer> prepared_; // made by PrepareTarget, not yet taken
    bool lossForced_ = false;
    PresentPacer pacer_;
    unsigned long long drawBegan_ = 0; // SDL's performance counter
    std::string notice_;
    float progressFraction_ = -1;
    std::string progress_;
    std::string title_;
};
