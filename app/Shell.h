// The whole run of the game: start-up, the event loop, teardown.
#pragma once

struct ShellOptions;

// Returns the exit code: 0 after the window was closed, 1 when start-up
// failed (after a message box where the design shows one, and with one line
// on stderr naming what failed).
int RunGame(const ShellOptions& options);
