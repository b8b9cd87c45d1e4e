// Which keys are physically down, asked of the window system itself: SDL
// forgets the keyboard when the focus goes and, on X11, gives back only the
// modifiers when it returns.
#pragma once

#include <SDL.h>

// A keyboard state as SDL_GetKeyboardState gives it, indexed by scancode,
// for the keys that are down now. Asks the X server (XQueryKeymap) for a
// window on X11 and the system (GetAsyncKeyState) on Windows; elsewhere (the
// browser, Wayland), or for no window, it is SDL's own state. The array
// stays valid until the next call.
const Uint8* HeldKeyboardState(SDL_Window* window, int* count);
