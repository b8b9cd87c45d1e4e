// The trace's own shortest round-trip text of a float: the same characters as
// std::to_chars(first, last, float) without a format, which not every standard
// library has (no float to_chars in emscripten's).
#pragma once

#include <cstddef>

// The longest text FloatToText writes, e.g. "-1.1754944e-38".
constexpr std::size_t FloatTextMax = 15;

// Writes the text of `v` at `out` (at most FloatTextMax characters, no
// terminator) and returns its end.
char* FloatToText(char* out, float v);
