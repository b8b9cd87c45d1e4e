// A decoded picture, kept in memory for the whole run so that device bitmaps
// can be made again from it without reading any file.
#pragma once

#include <cstdint>
#include <vector>

struct ImageFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // premultiplied RGBA, 8 bits a channel, top row first
};
