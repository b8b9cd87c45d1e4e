// A decoded picture, kept in memory for the whole run so that device bitmaps
// can be made again from it without reading any file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ImageFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // premultiplied RGBA, 8 bits a channel, top row first
};

// Decodes the first frame of an image file. A name may use '\' as in
// "images\back01.png"; it is read relative to the current directory.
// On failure throws the integer -1 after putting the reason in `reason`.
void LoadImageFrame(const std::string& name, ImageFrame& frame, std::string& reason);
