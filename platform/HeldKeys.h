// Which keys are physically down, asked of the window system itself: SDL
// forgets the keyboard when the focus goes and, on X11, gives back only the
// modifiers when it returns.
#pragma once

#include <SDL.h>

// A keyboard state as SDL_GetKeyboardState gives it, indexed by scancode,
// for the keys that are down now. Asks the X server (XQueryKeymap) for a
// window on X11 and the system (GetAsyncKeyState) on Windows; null where
// nothing can be asked (the browser tells a page nothing of keys pressed
// before it had the focus; Wayland), and SDL's own state for no window. The
// array stays valid until the next call.
const Uint8* HeldKeyboardState(SDL_Window* window, int* count);

// Whether the last key-down of a key (by virtual-key code) was the system's
// auto-repeat of a key held all along, as the browser marks each; false
// where nothing tells (SDL's own flag counts from its emptied state).
bool LastKeyDownRepeated(int vk);
