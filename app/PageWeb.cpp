#include <emscripten.h>

#include "app/Comforts.h"
#include "app/Gamepad.h"
#include "app/Page.h"
#include "app/Paint.h"
#include "app/Replay.h"
#include "app/WindowProc.h"

namespace {

WindowContext* Connected = nullptr;

EM_JS(void, KeepInPage, (int kind, const char* path), {
    if (Module["keepFile"])
        Module["keepFile"](kind ? "screenshot" : "settings", UTF8ToString(path));
});

EM_JS(void, AskFullscreen, (int on), {
    if (Module["askFullscreen"])
        Module["askFullscreen"](!!on);
});

} // namespace

void HandFileToPage(PageFile kind, const std::string& path) {
    KeepInPage(kind == PageFile::Screenshot ? 1 : 0, path.c_str());
}

void AskPageFullscreen(bool on) {
    AskFullscreen(on ? 1 : 0);
}

void ConnectPage(WindowContext& window) {
    Connected = &window;
}

// The page's calls, between the browser's frames.
extern "C" {

// The browser went to fullscreen or left it. The browser keeps the Esc that
// leaves fullscreen to itself: such a leave pauses, as Esc does.
EMSCRIPTEN_KEEPALIVE void vx_fullscreen_changed(int on, int pause) {
    if (!Connected || !Connected->comforts)
        return;
    Connected->comforts->FullscreenChanged(on != 0);
    if (pause)
        Connected->comforts->SetPaused(true);
}

// The touch stick's place (-32768 to 32767 each way, as a pad's stick) and
// whether the fire button is held: a pad like any other.
EMSCRIPTEN_KEEPALIVE void vx_touch_pad(int stickX, int stickY, int fire) {
    if (!Connected || !Connected->gamepads)
        return;
    PadInput input;
    input.stickX = stickX;
    input.stickY = stickY;
    input.south = fire != 0;
    WindowKeys keys(*Connected);
    Connected->gamepads->SetTouch(keys, input);
}

// A replay's button: `key` a ReplayKey, `speed` a ReplaySpeed for its Speed.
EMSCRIPTEN_KEEPALIVE void vx_replay_control(int key, int speed) {
    if (!Connected || !Connected->replay || key <= static_cast<int>(ReplayKey::None) ||
        key > static_cast<int>(ReplayKey::Speed) || speed < 0 ||
        speed > static_cast<int>(ReplaySpeed::Fastest))
        return;
    std::lock_guard<std::mutex> lock(FrameLock);
    Connected->replay->OnControl(static_cast<ReplayKey>(key), static_cast<ReplaySpeed>(speed));
}

} // extern "C"
