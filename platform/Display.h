// Whether the game has a display a player can see, and what happens when the
// connection to it goes.
#pragma once

#include <string>

// False, with the reason, when SDL's video runs on no display at all (its
// offscreen or dummy drivers, which it picks when there is none).
bool HasVisibleDisplay(std::string& why);

// From now on a lost display connection, or a request the display server
// refuses where no one expects it (a broken OpenGL driver), ends the game
// with exit code 1 and one line of ours on stderr, in place of Xlib's dump.
void ExitOnDisplayFaults();
