// The debris generator: one sequence for the whole run, never reseeded, so
// every build and every outside check draws the same numbers. Its state is
// part of the world (World::RandState).
#pragma once

#include <cstdint>

// The state at program start.
constexpr uint32_t RandStart = 1;

// 0 to 32767: state = state * 214013 + 2531011 (mod 2^32), then (state >> 16) & 0x7FFF.
inline int Rand(uint32_t& state) {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}
