// The entry point of both editions; VX_SECOND_EDITION picks one at build time.
#include <SDL_main.h> // on Windows, SDL's WinMain calls main with UTF-8 arguments

#include <cstdio>

#include "app/CommandLine.h"
#include "app/Paint.h"
#include "app/Shell.h"
#include "app/StartingConsole.h"
#include "game/World.h"

#ifndef VX_SECOND_EDITION
#error "build with VX_SECOND_EDITION=0 or 1"
#endif

int main(int argc, char** argv) {
    ShellWorld().SecondEdition = VX_SECOND_EDITION != 0;
    UseStartingConsole();
    ShellOptions options;
    // Nothing is started before the command line is known to be good.
    int exitCode = ParseCommandLine(argc, argv, options, stdout, stderr);
    if (exitCode >= 0)
        return exitCode;
    return RunGame(options);
}
