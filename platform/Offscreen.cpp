/*
 * Obtains an OpenGL 3.3 core context without a visible window and gives it a texture-backed
 * framebuffer to draw into. Create tries surfaceless EGL first and a hidden SDL window second, and
 * Impl holds whatever handles were obtained on the way. Its destructor checks each handle, so a
 * failing step in Create can just return null. Create leaves the context current and the
 * framebuffer bound; Bind restores both after another context or framebuffer was in use.
 * ReadPixels does not switch contexts, so this one must be current when it is called.
 */
#include "platform/Offscreen.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>

// Mesa's surfaceless EGL platform needs no display server. Where it is
// missing, a hidden SDL window gives the context instead.
struct OffscreenContext::Impl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    SDL_Window* window = nullptr;
    SDL_GLContext sdlContext = nullptr;
    GLuint framebuffer = 0, colour = 0;

    // The GL objects go first, while there is still a context to delete them in. The EGL context
    // is then released from the thread, because EGL only defers the destruction of a context that
    // is still current.
    ~Impl() {
        if (framebuffer) {
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteTextures(1, &colour);
        }
        if (context != EGL_NO_CONTEXT) {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
        if (display != EGL_NO_DISPLAY)
            eglTerminate(display);
        if (sdlContext)
            SDL_GL_DeleteContext(sdlContext);
        if (window) {
            SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    bool MakeEgl(std::string& error) {
        // Asked without a display, EGL lists its client extensions, or returns null if it cannot.
        // The surfaceless platform may be requested only when it is listed here.
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!clientExtensions || !std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless")) {
            error = "EGL has no surfaceless platform";
            return false;
        }
        display =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            // Cleared so that the destructor does not terminate a display that was never
            // initialised.
            display = EGL_NO_DISPLAY;
            error = "EGL surfaceless display unavailable";
            return false;
        }
        // EGL creates contexts for the API bound to the thread, which is OpenGL ES by default, so
        // this has to come before eglCreateContext.
        if (!eglBindAPI(EGL_OPENGL_API)) {
            error = "EGL cannot bind desktop OpenGL";
            return false;
        }
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                           EGL_PBUFFER_BIT,
                                           EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_BIT,
                                           EGL_RED_SIZE,
                                           8,
                                           EGL_GREEN_SIZE,
                                           8,
                                           EGL_BLUE_SIZE,
                                           8,
                                           EGL_ALPHA_SIZE,
                                           8,
                                           EGL_NONE};
        EGLConfig config{};
        EGLint count = 0;
        if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
            // Surfaceless contexts may come without any config at all.
            config = EGL_NO_CONFIG_KHR;
        }
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                            3,
                                            EGL_CONTEXT_MINOR_VERSION,
                                            3,
                                            EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                            EGL_NONE};
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        if (context == EGL_NO_CONTEXT) {
            error = "EGL cannot make an OpenGL 3.3 core context";
            return false;
        }
        // With no surface there is no default framebuffer to draw into; Create supplies a
        // framebuffer object for that.
        if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            error = "EGL cannot make the context current without a surface";
            return false;
        }
        return true;
    }

    bool MakeSdl(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no video for a hidden window: ") + SDL_GetError();
            return false;
        }
        // SDL reads these attributes when it creates the window and the context, so they must be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        // The window's size does not limit the picture, since drawing goes to the framebuffer
        // object.
        window = SDL_CreateWindow("offscreen", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window)
            sdlContext = SDL_GL_CreateContext(window);
        // One test covers both failures: without a window the context was never attempted and is
        // still null.
        if (!sdlContext) {
            error = std::string("no OpenGL 3.3 core context in a hidden window: ") + SDL_GetError();
            return false;
        }
        return true;
    }
};

// Writes `error` only when it returns null. If both ways to a context fail, it holds both reasons,
// EGL's first; if SDL succeeds, EGL's reason is dropped.
std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height,
                                                           std::string& error) {
    std::unique_ptr<OffscreenContext> self(new OffscreenContext);
    self->impl_ = std::make_unique<Impl>();
    self->width_ = width;
    self->height_ = height;
    Impl& impl = *self->impl_;
    std::string eglError;
    if (!impl.MakeEgl(eglError)) {
        std::string sdlError;
        if (!impl.MakeSdl(sdlError)) {
            error = eglError + "; " + sdlError;
            return nullptr;
        }
    }
    // epoxy gives the version as ten times the major number plus the minor, so 3.3 is 33. It asks
    // the current context, hence the check comes after one was made.
    if (epoxy_gl_version() < 33) {
        error = "the OpenGL context is older than 3.3";
        return nullptr;
    }
    // A texture rather than a renderbuffer, unsized and given as BGRA, so the
    // driver makes it blue first like a window's colour buffer: the software
    // rasteriser blends fastest into that order.
    glGenFramebuffers(1, &impl.framebuffer);
    glGenTextures(1, &impl.colour);
    glBindTexture(GL_TEXTURE_2D, impl.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and this texture has only level 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, impl.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, impl.colour, 0);
    // This is also where a size the driver cannot attach shows up, so the message names the width
    // and height.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                " offscreen framebuffer";
        return nullptr;
    }
    return self;
}

OffscreenContext::~OffscreenContext() = default;

void OffscreenContext::Bind() {
    if (impl_->context != EGL_NO_CONTEXT)
        eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl_->context);
    else
        SDL_GL_MakeCurrent(impl_->window, impl_->sdlContext);
    // GL_FRAMEBUFFER sets the drawing and the reading target together.
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->framebuffer);
}

void OffscreenContext::ReadPixels(std::vector<uint8_t>& rgba) {
    // Widened before multiplying, so that the byte count of a large picture does not overflow int.
    const size_t row = static_cast<size_t>(width_) * 4;
    rgba.resize(row * static_cast<size_t>(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->framebuffer);
    // Rows are written without padding, to match the stride `row` used for the size and the flip.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Swaps rows from the outside in. With a height of 5, row 0 changes places with 4 and row 1
    // with 3, while the middle row 2 stays.
    for (int y = 0; y < height_ / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<ptrdiff_t>(y * row),
                         rgba.begin() + static_cast<ptrdiff_t>((y + 1) * row),
                         rgba.begin() + static_cast<ptrdiff_t>((height_ - 1 - y) * row));
}
