/*
 * Judges the display by the name of the video driver SDL settled on, so SDL's video has to be
 * running before either public function is called. The offscreen and dummy drivers count as no
 * display, and the reason then draws on the environment. Under the x11 driver, two process-wide
 * Xlib handlers are installed, and both leave through Exit.
 */
#include "platform/Display.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/Quiet.h"

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <X11/Xlib.h>
#include <unistd.h>
#define VX_X11 1
#endif

bool HasVisibleDisplay(std::string& why) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) {
        why = "no display: SDL's video is not running";
        return false;
    }
    if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        const char* x = SDL_getenv("DISPLAY");
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        // An empty variable counts as unset, and DISPLAY wins when both are set.
        const std::string named = x && *x ? x : wayland && *wayland ? wayland : "";
        why = std::string("no display to show the window on (SDL found only its \"") + driver +
              "\" video driver; " +
              (named.empty() ? "is DISPLAY or WAYLAND_DISPLAY set?)"
                             : "the display " + named + " did not take the connection)");
        return false;
    }
    return true;
}

#ifdef VX_X11
namespace {

[[noreturn]] void Exit(const std::string& line) {
    const std::string text = "stgame: " + line + "\n";
    // Written straight to the descriptor, since _exit flushes no stdio buffers.
    ssize_t ignored = write(StderrCapture::TerminalFd(), text.data(), text.size());
    (void)ignored;
    _exit(1); // Xlib may not be called again, nor may atexit handlers run into it
}

// Xlib ends the process itself if this handler returns, so it must not.
int DisplayLost(Display*) {
    Exit("the connection to the display was lost");
}

int DisplayRefused(Display* display, XErrorEvent* event) {
    char what[160] = "";
    XGetErrorText(display, event->error_code, what, sizeof what);
    Exit("the display refused a request (" + std::string(what) + ", request " +
         std::to_string(event->request_code) + "." + std::to_string(event->minor_code) +
         "); is an OpenGL driver installed?");
}

} // namespace
#endif

void ExitOnDisplayFaults() {
#ifdef VX_X11
    const char* driver = SDL_GetCurrentVideoDriver();
    // Under another driver these Xlib handlers would have no connection of SDL's to watch.
    if (driver && std::strcmp(driver, "x11") == 0) {
        XSetIOErrorHandler(&DisplayLost);
        // SDL sets handlers of its own around the requests it expects to fail.
        XSetErrorHandler(&DisplayRefused);
    }
#endif
}
