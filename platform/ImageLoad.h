// The image loader of the platform layer, over SDL2_image.
#pragma once

#include <string>

#include "gfx/Image.h"

// Decodes the first frame of an image file. A name may use '\' as in
// "images\back01.png"; it is read relative to the current directory.
// On failure throws the integer -1 after putting the reason in `reason`.
void LoadImageFrame(const std::string& name, ImageFrame& frame, std::string& reason);
