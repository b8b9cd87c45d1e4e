// The image loader of the platform layer: libpng for PNG, SDL2_image for the
// other formats, always from a file read whole into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gfx/Image.h"

// Limits of what a picture file may be: its size on disk, its sides and its
// decoded pixels. Far above the game's own pictures (1.5 MB, 1800 x 3600).
constexpr uint64_t MaxPictureFileBytes = 64ull << 20;
constexpr uint32_t MaxPictureSide = 16384;
constexpr uint64_t MaxPicturePixelBytes = 256ull << 20;

// Decodes the first frame of an image file. A name may use '\' as in
// "images\back01.png"; it is read relative to the current directory.
// On failure throws the integer -1 after putting the reason in `reason`.
void LoadImageFrame(const std::string& name, ImageFrame& frame, std::string& reason);

// The decoding step of LoadImageFrame, on the file's bytes: the format is told
// from the bytes, the size is read from its header and checked before any
// pixel memory is allocated, and only that format's decoder runs. False with
// the reason otherwise.
bool DecodeImage(const uint8_t* data, size_t size, ImageFrame& frame, std::string& why);
