#include "app/WindowProc.h"

#include <algorithm>
#include <cstdio>

#include "app/Comforts.h"
#include "app/EventLoop.h"
#include "app/Gamepad.h"
#include "app/KeyMap.h"
#include "app/Paint.h"
#include "app/Replay.h"
#include "game/Keys.h"
#include "game/World.h"

uint32_t PaintEvent = 0;

bool RegisterWindowEvents() {
    uint32_t first = SDL_RegisterEvents(1);
    if (first == static_cast<uint32_t>(-1))
        return false;
    PaintEvent = first;
    return true;
}

bool PostPaintEvent() {
    SDL_Event event{};
    event.type = PaintEvent;
    return SDL_PushEvent(&event) == 1;
}

namespace {

struct KeyCode {
    SDL_Keycode key;
    int vk;
};
// The game's five keys come from the key map; these are the others it knows.
constexpr KeyCode NamedKeys[] = {
    {SDLK_RETURN, VkReturn},
    {SDLK_KP_ENTER, VkReturn},
    {SDLK_ESCAPE, VkEscape},
};

// Keys pressed with Alt, and F10, are the system's (menu, close) and leave the
// tables alone.
bool IsSystemKey(const SDL_Keysym& key) {
    return (key.mod & KMOD_ALT) != 0 || key.sym == SDLK_F10;
}

void SetKey(WindowContext& window, int vk, bool down) {
    World& world = ShellWorld();
    const bool changed = DeliverKey(world, vk, down ? KeyAction::Down : KeyAction::Up);
    if (changed && window.keyEvents)
        window.keyEvents->KeyChanged(vk, down);
}

// A key in doubt since the focus-in is settled by its next event: an
// auto-repeat says it was held all along (it stays down, its latch as it
// was); a press that is no repeat was let go while away and pressed anew,
// and counts as a press of its own.
void SettleDoubt(WindowContext& window, int vk, bool down) {
    auto it = std::find(window.inDoubt.begin(), window.inDoubt.end(), vk);
    if (it == window.inDoubt.end())
        return;
    window.inDoubt.erase(it);
    if (down && !window.keyRepeated(vk))
        SetKey(window, vk, false);
}

void OnKey(WindowContext& window, const SDL_KeyboardEvent& event) {
    if (window.keyboardIgnored || IsSystemKey(event.keysym) ||
        ComfortOf(event.keysym) != Comfort::None)
        return;
    if (int vk = VirtualKeyOf(event.keysym)) {
        SettleDoubt(window, vk, event.type == SDL_KEYDOWN);
        SetKey(window, vk, event.type == SDL_KEYDOWN);
        if (event.type == SDL_KEYDOWN && window.comforts)
            window.comforts->GameKeyPressed();
    }
}

// A key held all along repeats within a few tens of milliseconds; one that
// has not by then was let go while away.
constexpr Uint32 DoubtMs = 300;

void ReleaseKeysLongInDoubt(WindowContext& window, Uint32 now) {
    if (window.inDoubt.empty() || static_cast<Sint32>(now - window.doubtSince) < Sint32{DoubtMs})
        return;
    for (int vk : window.inDoubt)
        SetKey(window, vk, false);
    window.inDoubt.clear();
}

// The made-up releases come in one run right before the focus loss. Their
// stamps cannot tell them from real ones (on a busy machine the run can span
// tens of milliseconds), so every release right before a focus loss waits:
// no frame runs until the focus comes back, and focus-in releases each key
// that is no longer held, a real release among them.
void ApplyHeldUps(WindowContext& window, const SDL_Event* next) {
    const bool focusLost =
        next && next->type == SDL_WINDOWEVENT && next->window.event == SDL_WINDOWEVENT_FOCUS_LOST;
    if (!focusLost)
        for (const SDL_KeyboardEvent& up : window.heldUps)
            OnKey(window, up);
    window.heldUps.clear();
}

// A key that stayed down over the focus loss but is no longer held, on the
// keyboard or a pad, was let go while another window had the keys: it counts
// as released now. One still held stays down, its latch as it was, so the
// space bar held all along fires no second volley. Where the system cannot
// be asked, the keys wait in doubt for their next event.
void ReleaseKeysLetGoWhileAway(WindowContext& window, SDL_Window* sdlWindow, Uint32 now) {
    if (window.keyboardIgnored)
        return;
    if (window.gamepads) {
        WindowKeys keys(window);
        window.gamepads->Update(keys);
    }
    int count = 0;
    const Uint8* state = window.keyboardState(sdlWindow, &count);
    window.inDoubt.clear();
    if (!state) {
        for (int vk = 1; vk < 256; ++vk)
            if (ShellWorld().KeyDown[vk] && !(window.gamepads && window.gamepads->Holds(vk)))
                window.inDoubt.push_back(vk);
        window.doubtSince = now;
        return;
    }
    bool held[256] = {};
    const Uint16 mod = static_cast<Uint16>(SDL_GetModState());
    for (int scancode = 0; state && scancode < count; ++scancode) {
        if (!state[scancode])
            continue;
        SDL_Keysym key{};
        key.scancode = static_cast<SDL_Scancode>(scancode);
        key.sym = SDL_GetKeyFromScancode(key.scancode);
        key.mod = mod;
        held[VirtualKeyOf(key)] = true;
        // The number pad's arrows count as held whichever NumLock says.
        key.mod = mod ^ KMOD_NUM;
        held[VirtualKeyOf(key)] = true;
    }
    for (int vk = 1; vk < 256; ++vk)
        if (ShellWorld().KeyDown[vk] && !held[vk] &&
            !(window.gamepads && window.gamepads->Holds(vk)))
            SetKey(window, vk, false);
}

void OnWindowEvent(WindowContext& window, const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            WindowInactive.store(1);
            window.inDoubt.clear(); // down until the next focus-in says
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            ReleaseKeysLetGoWhileAway(window, SDL_GetWindowFromID(event.windowID), event.timestamp);
            WindowInactive.store(0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            window.requests.Request();
            break;
        default:
            break;
    }
}

// A replay's seeks and fast speeds run part of a tick's frames unseen, and
// leave it time to draw one.
constexpr int64_t ReplayTickBudgetNs = 20'000'000;

// Whether this paint runs a frame; if not, the picture stays, shown again
// with the progress bar as it now is.
bool ReplayFrameDue(WindowContext& window) {
    std::lock_guard<std::mutex> lock(FrameLock);
    if (window.replay->BeforePaint(SteadyNs() + ReplayTickBudgetNs))
        return true;
    window.requests.Begin();
    window.device.Present(nullptr);
    return false;
}

// Held keys repeat the step and the seeks.
bool OnReplayKey(WindowContext& window, const SDL_KeyboardEvent& event) {
    ReplaySpeed speed = ReplaySpeed::Normal;
    ReplayKey key = ReplayKeyOf(event.keysym, speed);
    // What pauses the game pauses the replay, with its bar (the browser's Esc).
    if (key == ReplayKey::None && ComfortOf(event.keysym) == Comfort::Pause)
        key = ReplayKey::Pause;
    if (key == ReplayKey::None)
        return false;
    if (!event.repeat || key == ReplayKey::Step || key == ReplayKey::Back ||
        key == ReplayKey::Forward) {
        std::lock_guard<std::mutex> lock(FrameLock);
        window.replay->OnControl(key, speed);
    }
    return true; // the frame clock's next paint shows it
}

void Paint(WindowContext& window) {
    std::string error;
    // A failure is printed once while its text stays the same; a successful paint clears the text,
    // so the same failure is told again if it returns.
    if (OnPaint(window.device, window.sound, window.requests, error, window.frames)) {
        window.paintError.clear();
    } else if (error != window.paintError) {
        std::fprintf(stderr, "stgame: cannot draw: %s\n", error.c_str());
        window.paintError = error;
    }
}

} // namespace

void DeliverWindowKey(WindowContext& window, int vk, bool down) {
    if (!window.keyboardIgnored)
        SetKey(window, vk, down);
}

int VirtualKeyOf(const SDL_Keysym& keysym) {
    if (const int mapped = MappedKey(ActiveKeyMap(), keysym); mapped >= 0)
        return mapped;
    const SDL_Keycode key = keysym.sym;
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    for (const KeyCode& named : NamedKeys)
        if (named.key == key)
            return named.vk;
    return 0;
}

Dispatch WndProc(WindowContext& window, const SDL_Event& event) {
    if (event.type == SDL_KEYUP) {
        window.heldUps.push_back(event.key);
        return Dispatch::Continue;
    }
    ApplyHeldUps(window, &event);
    ReleaseKeysLongInDoubt(window, event.common.timestamp);
    if (event.type == SDL_QUIT)
        return Dispatch::Quit;
    if (event.type == PaintEvent) {
        if (window.comforts && window.comforts->Paused()) {
            window.requests.Begin();
            window.comforts->Present(); // no frame runs while paused
        } else if (!window.replay || ReplayFrameDue(window)) {
            if (window.comforts)
                window.comforts->BeforeFrame();
            Paint(window);
            if (window.frames && window.frames->Finished())
                return Dispatch::Quit;
        }
    } else if (event.type == SDL_KEYDOWN) {
        if (window.replay && OnReplayKey(window, event.key))
            return Dispatch::Continue;
        if (window.comforts && ComfortOf(event.key.keysym) != Comfort::None)
            return window.comforts->OnKeyDown(event.key) ? Dispatch::Quit : Dispatch::Continue;
        OnKey(window, event.key);
    } else if (event.type == SDL_WINDOWEVENT) {
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            return Dispatch::Quit;
        OnWindowEvent(window, event.window);
    }
    if (window.comforts)
        window.comforts->OnEvent(event);
    if (window.gamepads) {
        WindowKeys keys(window);
        window.gamepads->OnEvent(keys, event);
    }
    return Dispatch::Continue;
}
