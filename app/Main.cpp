// The entry point of both editions; VX_SECOND_EDITION picks one at build time.
#include "app/Shell.h"
#include "game/World.h"

#ifndef VX_SECOND_EDITION
#error "build with VX_SECOND_EDITION=0 or 1"
#endif

int main(int, char**) {
    SecondEdition = VX_SECOND_EDITION != 0;
    return RunGame();
}
