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

// The keysym of a key's first level as SDL's keycode, for the keys a player
// may play with; 0 for others. Printable Latin-1 keysyms are their
// characters, as SDL's keycodes are.
SDL_Keycode KeycodeOfKeysym(KeySym sym) {
    if (sym >= 0x20 && sym <= 0x7e)
        return static_cast<SDL_Keycode>(sym >= 'A' && sym <= 'Z' ? sym - 'A' + 'a' : sym);
    if (sym >= XK_F1 && sym <= XK_F12)
        return static_cast<SDL_Keycode>(SDLK_F1 + (sym - XK_F1));
    if (sym >= XK_KP_1 && sym <= XK_KP_9)
        return static_cast<SDL_Keycode>(SDLK_KP_1 + (sym - XK_KP_1));
    struct Pair {
        KeySym sym;
        SDL_Keycode key;
    };
    // The number pad's keys as NumLock off names them are its digits still.
    static const Pair pairs[] = {
        {XK_Left, SDLK_LEFT},
        {XK_Up, SDLK_UP},
        {XK_Right, SDLK_RIGHT},
        {XK_Down, SDLK_DOWN},
        {XK_Return, SDLK_RETURN},
        {XK_Escape, SDLK_ESCAPE},
        {XK_Tab, SDLK_TAB},
        {XK_BackSpace, SDLK_BACKSPACE},
        {XK_Caps_Lock, SDLK_CAPSLOCK},
        {XK_Insert, SDLK_INSERT},
        {XK_Delete, SDLK_DELETE},
        {XK_Home, SDLK_HOME},
        {XK_End, SDLK_END},
        {XK_Prior, SDLK_PAGEUP},
        {XK_Next, SDLK_PAGEDOWN},
        {XK_Shift_L, SDLK_LSHIFT},
        {XK_Shift_R, SDLK_RSHIFT},
        {XK_Control_L, SDLK_LCTRL},
        {XK_Control_R, SDLK_RCTRL},
        {XK_Alt_L, SDLK_LALT},
        {XK_Alt_R, SDLK_RALT},
        {XK_Super_L, SDLK_LGUI},
        {XK_Super_R, SDLK_RGUI},
        {XK_KP_Enter, SDLK_KP_ENTER},
        {XK_KP_0, SDLK_KP_0},
        {XK_KP_Insert, SDLK_KP_0},
        {XK_KP_End, SDLK_KP_1},
        {XK_KP_Down, SDLK_KP_2},
        {XK_KP_Next, SDLK_KP_3},
        {XK_KP_Left, SDLK_KP_4},
        {XK_KP_Begin, SDLK_KP_5},
        {XK_KP_Right, SDLK_KP_6},
        {XK_KP_Home, SDLK_KP_7},
        {XK_KP_Up, SDLK_KP_8},
        {XK_KP_Prior, SDLK_KP_9},
        {XK_KP_Delete, SDLK_KP_PERIOD},
        {XK_KP_Decimal, SDLK_KP_PERIOD},
        {XK_KP_Add, SDLK_KP_PLUS},
        {XK_KP_Subtract, SDLK_KP_MINUS},
        {XK_KP_Multiply, SDLK_KP_MULTIPLY},
        {XK_KP_Divide, SDLK_KP_DIVIDE},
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
// SDL's keycode as the system's virtual key, for the keys a player may play
// with; 0 for others.
int VirtualKeyOfKeycode(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if ((key >= SDLK_0 && key <= SDLK_9) || key == SDLK_SPACE)
        return key;
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD1 + (key - SDLK_KP_1);
    if (key > SDLK_SPACE && key < 0x7f) {
        // Punctuation, wherever the keyboard's layout has it.
        const SHORT scan = VkKeyScanW(static_cast<WCHAR>(key));
        return scan == -1 ? 0 : scan & 0xff;
    }
    struct Pair {
        SDL_Keycode key;
        int vk;
    };
    // With NumLock off the number pad's arrows are the arrows' keys.
    static const Pair pairs[] = {
        {SDLK_LEFT, VK_LEFT},
        {SDLK_UP, VK_UP},
        {SDLK_RIGHT, VK_RIGHT},
        {SDLK_DOWN, VK_DOWN},
        {SDLK_RETURN, VK_RETURN},
        {SDLK_KP_ENTER, VK_RETURN},
        {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_TAB, VK_TAB},
        {SDLK_BACKSPACE, VK_BACK},
        {SDLK_CAPSLOCK, VK_CAPITAL},
        {SDLK_INSERT, VK_INSERT},
        {SDLK_DELETE, VK_DELETE},
        {SDLK_HOME, VK_HOME},
        {SDLK_END, VK_END},
        {SDLK_PAGEUP, VK_PRIOR},
        {SDLK_PAGEDOWN, VK_NEXT},
        {SDLK_LSHIFT, VK_LSHIFT},
        {SDLK_RSHIFT, VK_RSHIFT},
        {SDLK_LCTRL, VK_LCONTROL},
        {SDLK_RCTRL, VK_RCONTROL},
        {SDLK_LALT, VK_LMENU},
        {SDLK_RALT, VK_RMENU},
        {SDLK_LGUI, VK_LWIN},
        {SDLK_RGUI, VK_RWIN},
        {SDLK_KP_0, VK_NUMPAD0},
        {SDLK_KP_PERIOD, VK_DECIMAL},
        {SDLK_KP_PLUS, VK_ADD},
        {SDLK_KP_MINUS, VK_SUBTRACT},
        {SDLK_KP_MULTIPLY, VK_MULTIPLY},
        {SDLK_KP_DIVIDE, VK_DIVIDE},
    };
    for (const Pair& p : pairs)
        if (p.key == key)
            return p.vk;
    return 0;
}

bool AskWindows(SDL_Window* window) {
    if (!window)
        return false;
    for (int scancode = 1; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const int vk =
            VirtualKeyOfKeycode(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)));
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
// JavaScript, laid out by hand: the C++ formatter would part its tokens.
// clang-format off
EM_JS(void, WatchKeyRepeats, (), {
    if (window.vxKeyRepeats)
        return;
    window.vxKeyRepeats = new Uint8Array(256);
    window.addEventListener("keydown", function(e) {
        if (e.keyCode > 0 && e.keyCode < 256)
            window.vxKeyRepeats[e.keyCode] = e.repeat ? 1 : 0;
    }, true);
});
// clang-format on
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
