// The debris generator: one sequence for the whole run, never reseeded, so
// every build and every outside check draws the same numbers.
#pragma once

#include <cstdint>

// 0 to 32767: state = state * 214013 + 2531011 (mod 2^32), then (state >> 16) & 0x7FFF.
int Rand();

// Back to the state at program start (1); for ZeroWorld.
void ResetRandom();
