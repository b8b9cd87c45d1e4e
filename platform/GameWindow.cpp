#include "platform/GameWindow.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/Gl.h"
#include "platform/GlRenderer.h"
#include "platform/Text.h"

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#define VX_WINDOW_X11 1
#endif

GameWindow::GameWindow() = default;

GameWindow::~GameWindow() {
    DiscardTarget();
    if (window_)
        SDL_DestroyWindow(window_);
}

bool GameWindow::Open(const char* title, int width, int height, std::string& error) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, GlContextMajor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, GlContextMinor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        GlContextEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Nothing is depth-tested, and llvmpipe fills upright quads as
    // rectangles only into a colour buffer with no depth buffer beside it.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        x = usable.x + (usable.w - width) / 2;
        y = usable.y + (usable.h - height) / 2;
    }
    // Not resizable, hence no maximise button either. On a high-density
    // display the drawable has more pixels than the window has points.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    // The title comes as the window shows: a hidden window is no one's to find.
    title_ = title;
    window_ = SDL_CreateWindow("", x, y, width, height, flags);
    if (!window_) {
        error = SDL_GetError();
        return false;
    }
    // Keys only: with text input on, an input method could take the space bar.
    SDL_StopTextInput();
    return true;
}

void GameWindow::SetIcon(const unsigned char* png, unsigned long size) {
    SDL_RWops* bytes = SDL_RWFromConstMem(png, static_cast<int>(size));
    SDL_Surface* icon = bytes ? IMG_LoadTyped_RW(bytes, 1, "PNG") : nullptr;
    if (icon) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
}

bool GameWindow::CheckOpenGl(std::string& error) {
    SDL_GLContext context = SDL_GL_CreateContext(window_);
    if (!context) {
        error = std::string("no ") + GlContextName + " context: " + SDL_GetError();
        return false;
    }
    const std::string shortfall = GlContextShortfall();
    if (!shortfall.empty()) {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context);
        error = "no OpenGL 3.3: the driver gives " + shortfall;
        return false;
    }
    context_ = context;
    return true;
}

namespace {

// One draw of every kind, with the state the game's frames draw it in:
// pictures on a clean edge (opaque, not blended) and not (blended), with
// textures whose sides are not powers of two, as the game's are not; and a
// picture over an opaque one that covers the area (drawn in one pass). The
// pass for an upper edge inside the area is left out: only the frame of a
// near-layer wrap draws it, the first some 20 s in, and compiling it here
// cost every launch about 15 ms.
void DrawEveryKind(GlRenderer& renderer, int drawableWidth, int drawableHeight) {
    ImageFrame opaque{3, 3, std::vector<uint8_t>(3 * 3 * 4, 255)};
    ImageFrame mixed = opaque;
    for (size_t i = 3; i < mixed.pixels.size(); i += 8)
        mixed.pixels[i - 3] = mixed.pixels[i - 2] = mixed.pixels[i - 1] = mixed.pixels[i] = 0;
    if (!renderer.CreateBitmap(BitmapId::Background, opaque) ||
        !renderer.CreateBitmap(BitmapId::SpriteSheet, mixed))
        return;
    renderer.BeginDraw(FitPlayArea(drawableWidth, drawableHeight), drawableWidth, drawableHeight);
    renderer.Clear(MakeColorF(0x000000, 1.0f));
    const RectF texels{0, 0, 3, 3}, beyond{-300, -300, 900, 1020};
    renderer.DrawBitmap(BitmapId::Background, beyond, texels);
    renderer.DrawBitmap(BitmapId::Background, beyond, texels);
    renderer.DrawBitmap(BitmapId::Background, RectF{0, 0, 30, 30}, texels);
    renderer.DrawBitmap(BitmapId::SpriteSheet, RectF{40.5f, 0, 70.5f, 30}, texels);
    renderer.SetColor(MakeColorF(0x80c0ff, 0.5f));
    renderer.DrawLine(PointF{0, 40}, PointF{30, 45}, 2);
    renderer.FillEllipse(PointF{50, 50}, 5, 4);
    renderer.GlowLine(0x3060ff, PointF{60, 60}, PointF{70, 64});
    renderer.EndDraw();
    glFinish();
}

} // namespace

void GameWindow::PrepareTarget() {
    if (!context_ || !face_ || renderer_ || prepared_)
        return;
    std::string unused; // CreateTarget makes it again and tells
    prepared_ = GlRenderer::Create(face_, unused);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (prepared_)
        DrawEveryKind(*prepared_, w, h);
}

void GameWindow::Show() {
    SDL_SetWindowTitle(window_, title_.c_str());
    SDL_ShowWindow(window_);
    CentreFrame();
    SDL_RaiseWindow(window_);
}

namespace {

// Whether a window manager will say how it frames the window: on X11 one
// that does announces itself on the root window, and tells the frame a
// moment after the window maps. Elsewhere the frame is known at once.
bool FrameToCome(SDL_Window* window) {
#ifdef VX_WINDOW_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* value = nullptr;
    const bool announced =
        check != None &&
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &items, &left, &value) == Success &&
        items == 1;
    if (value)
        XFree(value);
    return announced;
#else
    (void)window;
    return false;
#endif
}

bool FrameOf(SDL_Window* window, int& top, int& left, int& bottom, int& right) {
    return SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
           (top | left | bottom | right) != 0;
}

} // namespace

// Open centred the client area, as that is all SDL knows of a hidden window;
// once shown, the window manager's frame is known, and the whole window is
// centred in the usable area, its title bar kept inside it. A window with
// no frame (no manager, or one that does not say) stays where it is.
void GameWindow::CentreFrame() {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!FrameOf(window_, top, left, bottom, right) && FrameToCome(window_)) {
        const Uint32 until = SDL_GetTicks() + 250;
        while (!FrameOf(window_, top, left, bottom, right) &&
               !SDL_TICKS_PASSED(SDL_GetTicks(), until)) {
            SDL_Delay(1);
            SDL_PumpEvents(); // the events wait in the queue for the loop
        }
    }
    SDL_Rect usable;
    if ((top | left | bottom | right) == 0 || SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const int frameX = usable.x + std::max(0, (usable.w - (left + w + right)) / 2);
    const int frameY = usable.y + std::max(0, (usable.h - (top + h + bottom)) / 2);
    // SDL places the client area; the manager puts the frame around it.
    SDL_SetWindowPosition(window_, frameX + left, frameY + top);
}

// The text face is opened once, before the window exists: a lost device is
// rebuilt without looking for a font again, and a machine without one fails
// at start-up.
bool GameWindow::CreateIndependentResources(std::string& error) {
    face_ = TextFace::Open(GameTextPixels, error);
    return face_ != nullptr;
}

void GameWindow::ReleaseIndependentResources() {
    face_.reset();
}

RenderTarget* GameWindow::Target() {
    return renderer_.get();
}

bool GameWindow::CreateTarget(std::string& error) {
    // The context of the start-up check, else a new one after a loss.
    SDL_GLContext context =
        context_ ? static_cast<SDL_GLContext>(context_) : SDL_GL_CreateContext(window_);
    if (!context) {
        error = std::string("no ") + GlContextName + " context: " + SDL_GetError();
        return false;
    }
    if (context_)
        SDL_GL_MakeCurrent(window_, context);
    context_ = context;
    // Present at the display's refresh where the driver can; the frame timer
    // stays the only clock of the game.
    SDL_GL_SetSwapInterval(1);
    renderer_ = prepared_ ? std::move(prepared_) : GlRenderer::Create(face_, error);
    if (!renderer_) {
        DiscardTarget();
        return false;
    }
    lossForced_ = false;
    return true;
}

bool GameWindow::CreateBitmap(BitmapId id, const ImageFrame& frame) {
    return renderer_ && renderer_->CreateBitmap(id, frame);
}

void GameWindow::DiscardTarget() {
    if (context_)
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    renderer_.reset(); // its GL objects go while the context is still current
    prepared_.reset();
    if (context_) {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    context_ = nullptr;
}

// The drawable's pixels, not the window's points, decide the resolution: the
// renderer draws at the play area's real size (no blit of a 600 x 720 image),
// so a scaled, fullscreen or high-density window stays sharp.
void GameWindow::BeginDraw() {
    drawBegan_ = SDL_GetPerformanceCounter();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    renderer_->BeginDraw(FitPlayArea(w, h), w, h);
}

void GameWindow::Clear(const ColorF& color) {
    renderer_->Clear(color);
}

bool GameWindow::EndDraw() {
    renderer_->EndDraw();
    renderer_->DrawNotice(notice_);
    renderer_->DrawProgress(progressFraction_, progress_);
#ifndef __EMSCRIPTEN__
    // The browser presents when its frame callback returns; there is nothing
    // to hold there.
    glFinish();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double drawnMs =
        static_cast<double>(SDL_GetPerformanceCounter() - drawBegan_) * 1000 / frequency;
    const double hold = pacer_.Hold(drawnMs);
    if (hold > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(hold * 1000)));
#endif
    SDL_GL_SwapWindow(window_);
    if (lossForced_) {
        lossForced_ = false;
        return false;
    }
    return true;
}

bool GameWindow::Present(ImageFrame* capture) {
    if (!renderer_)
        return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    renderer_->Redraw(FitPlayArea(w, h), w, h);
    const bool captured = !capture || renderer_->ReadPlayArea(*capture);
    renderer_->DrawNotice(notice_);
    renderer_->DrawProgress(progressFraction_, progress_);
    SDL_GL_SwapWindow(window_);
    return captured;
}
