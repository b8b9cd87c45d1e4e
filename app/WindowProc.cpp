#include "app/WindowProc.h"

#include <cstdio>

#include "app/Paint.h"
#include "game/World.h"

uint32_t PaintEvent = 0;
uint32_t GraphNotifyEvent = 0;

bool RegisterWindowEvents() {
    uint32_t first = SDL_RegisterEvents(2);
    if (first == static_cast<uint32_t>(-1))
        return false;
    PaintEvent = first;
    GraphNotifyEvent = first + 1;
    return true;
}

bool PostPaintEvent() {
    SDL_Event event{};
    event.type = PaintEvent;
    return SDL_PushEvent(&event) == 1;
}

namespace {

class EventQueueNotify final : public NotifyWindow {
public:
    // SDL_PushEvent is safe from the audio thread.
    void PostGraphNotify(DShowHLP::Sound* record) override {
        SDL_Event event{};
        event.type = GraphNotifyEvent;
        event.user.data1 = record;
        SDL_PushEvent(&event);
    }
};

EventQueueNotify MainNotify;

struct KeyCode {
    SDL_Keycode key;
    int vk;
};
constexpr KeyCode NamedKeys[] = {
    {SDLK_LEFT, 37},  {SDLK_UP, 38},     {SDLK_RIGHT, 39},    {SDLK_DOWN, 40},
    {SDLK_SPACE, 32}, {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27},
};

// Keys pressed with Alt, and F10, are the system's (menu, close) and leave the
// tables alone.
bool IsSystemKey(const SDL_Keysym& key) {
    return (key.mod & KMOD_ALT) != 0 || key.sym == SDLK_F10;
}

void OnKey(const SDL_KeyboardEvent& event) {
    if (IsSystemKey(event.keysym))
        return;
    int vk = VirtualKeyOf(event.keysym.sym);
    if (vk == 0)
        return;
    if (event.type == SDL_KEYDOWN) {
        KeyDown[vk] = 1; // auto-repeat sets it again
    } else {
        KeyDown[vk] = 0;
        KeyLatch[vk] = 0;
    }
}

void OnWindowEvent(WindowContext& window, const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            WindowInactive.store(1);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            WindowInactive.store(0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            window.requests.Request();
            break;
        default:
            break;
    }
}

void Paint(WindowContext& window) {
    std::string error;
    if (OnPaint(window.device, window.sound, window.requests, error)) {
        window.paintError.clear();
    } else if (error != window.paintError) {
        std::fprintf(stderr, "stgame: cannot draw: %s\n", error.c_str());
        window.paintError = error;
    }
}

} // namespace

NotifyWindow& MainWindowNotify() {
    return MainNotify;
}

int VirtualKeyOf(SDL_Keycode key) {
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
    if (event.type == SDL_QUIT)
        return Dispatch::Quit;
    if (event.type == PaintEvent) {
        Paint(window);
    } else if (event.type == GraphNotifyEvent) {
        DShowHLP::OnGraphNotify(static_cast<DShowHLP::Sound*>(event.user.data1));
    } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        OnKey(event.key);
    } else if (event.type == SDL_WINDOWEVENT) {
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            return Dispatch::Quit;
        OnWindowEvent(window, event.window);
    }
    return Dispatch::Continue;
}
