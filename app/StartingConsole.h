// Where a windowed program's text goes when it was started from a command
// prompt: --help, --version and the one-line errors.
#pragma once

// On Windows, a program of the windowed kind has no console of its own, so
// standard output and error lead nowhere unless they were redirected: this
// attaches them to the console of the process that started it, if any.
// Elsewhere there is nothing to do.
void UseStartingConsole();
