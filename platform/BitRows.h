// Rows of bits, one a pixel or texel, 64 to a word, lowest bit leftmost.
#pragma once

#include <cstdint>

// The bits of word w of a row that lie in columns x0 to x1.
inline uint64_t ColumnsWithin(int w, int x0, int x1) {
    uint64_t bits = ~uint64_t{0};
    if (w == x0 >> 6)
        bits &= ~uint64_t{0} << (x0 & 63);
    if (w == x1 >> 6)
        bits &= ~uint64_t{0} >> (63 - (x1 & 63));
    return bits;
}
