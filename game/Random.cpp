/*
 * Steps one shared state, so an extra call shifts all later draws.
 */
#include "game/Random.h"

namespace {
uint32_t RandState = 1;
}

int Rand() {
    RandState = RandState * 214013u + 2531011u;
    return static_cast<int>((RandState >> 16) & 0x7FFF);
}

void ResetRandom() {
    RandState = 1;
}
