#include "platform/HeldKeys.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <iterator>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#elif defined(_WIN32)
#include <windows.h>
#elif defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#define VX_HELD_X11 1
#endif

namespace {

Uint8 Held[SDL_NUM_SCANCODES];

#ifdef VX_HELD_X11
void MarkKey(SDL_Keycode key) {
    const SDL_Scancode scancode = SDL_GetScancodeFromKey(key);
    if (scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES)
        Held[scancode] = 1;
}

// The keysym of a key's first level as SDL's keycode; 0 for keys the game
// never reads. Printable Latin-1 keysyms are their characters, as SDL's
// keycodes are.
SDL_Keycode KeycodeOfKeysym(KeySym sym) {
    if (sym >= 0x20 && sym <= 0x7e)
        return static_cast<SDL_Keycode>(sym >= 'A' && sym <= 'Z' ? sym - 'A' + 'a' : sym);
    struct Pair {
        KeySym sym;
        SDL_Keycode key;
    };
    static const Pair pairs[] = {
        {XK_Left, SDLK_LEFT},       {XK_Up, SDLK_UP},          {XK_Right, SDLK_RIGHT},
        {XK_Down, SDLK_DOWN},       {XK_Return, SDLK_RETURN},  {XK_KP_Enter, SDLK_KP_ENTER},
        {XK_Escape, SDLK_ESCAPE},   {XK_KP_Left, SDLK_KP_4},   {XK_KP_Up, SDLK_KP_8},
        {XK_KP_Right, SDLK_KP_6},   {XK_KP_Down, SDLK_KP_2},   {XK_KP_4, SDLK_KP_4},
        {XK_KP_8, SDLK_KP_8},       {XK_KP_6, SDLK_KP_6},      {XK_KP_2, SDLK_KP_2},
    };
    for (const Pair& p : pairs)
        if (p.sym == sym)
            return p.key;
    return 0;
}

bool AskX(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (int code = 8; code < 256; ++code)
        if (keys[code / 8] & (1 << (code % 8)))
            MarkKey(KeycodeOfKeysym(XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0)));
    return true;
}
#endif

#ifdef _WIN32
// SDL's keycode as the system's virtual key, for the keys the game reads.
int VirtualKeyOfKeycode(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if ((key >= SDLK_0 && key <= SDLK_9) || key == SDLK_SPACE)
        return key;
    switch (key) {
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        // With NumLock off the number pad's arrows are the arrows' keys.
        case SDLK_KP_4: return VK_NUMPAD4;
        case SDLK_KP_8: return VK_NUMPAD8;
        case SDLK_KP_6: return VK_NUMPAD6;
        case SDLK_KP_2: return VK_NUMPAD2;
        default: return 0;
    }
}

bool AskWindows(SDL_Window* window) {
    if (!window)
        return false;
    for (int scancode = 1; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const int vk = VirtualKeyOfKeycode(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)));
        if (vk && (GetAsyncKeyState(vk) & 0x8000))
            Held[scancode] = 1;
    }
    return true;
}
#endif

#ifdef __EMSCRIPTEN__
// The page's own listener, ahead of SDL's (capturing, on the window): the
// repeat flag of each key's last key-down, by its key code, which for the
// keys the game reads is their virtual-key code.
EM_JS(void, WatchKeyRepeats, (), {
    if (window.vxKeyRepeats)
        return;
    window.vxKeyRepeats = new Uint8Array(256);
    window.addEventListener("keydown", e => {
        if (e.keyCode > 0 && e.keyCode < 256)
            window.vxKeyRepeats[e.keyCode] = e.repeat ? 1 : 0;
    }, true);
});
EM_JS(int, KeyRepeated, (int vk), { return window.vxKeyRepeats ? window.vxKeyRepeats[vk] : 0; });
#endif

} // namespace

const Uint8* HeldKeyboardState([[maybe_unused]] SDL_Window* window, int* count) {
    std::fill(std::begin(Held), std::end(Held), 0);
    *count = 0;
#if defined(VX_HELD_X11)
    if (!AskX(window))
        return window ? nullptr : SDL_GetKeyboardState(count);
#elif defined(_WIN32)
    if (!AskWindows(window))
        return SDL_GetKeyboardState(count);
#else
#ifdef __EMSCRIPTEN__
    WatchKeyRepeats(); // from the first focus-in (the window shown) on
#endif
    if (window)
        return nullptr;
    return SDL_GetKeyboardState(count);
#endif
    *count = SDL_NUM_SCANCODES;
    return Held;
}

bool LastKeyDownRepeated([[maybe_unused]] int vk) {
#ifdef __EMSCRIPTEN__
    return vk > 0 && vk < 256 && KeyRepeated(vk) != 0;
#else
    return false;
#endif
}
