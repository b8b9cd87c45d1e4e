// A picture encoded as a PNG file's bytes, in memory: the writing, and its
// checks, are the caller's.
#pragma once

#include <string>

#include "gfx/Image.h"

// RGBA rows, 8 bits a channel, as they are in `frame`. False with the reason.
bool EncodePng(const ImageFrame& frame, std::string& bytes, std::string& why);
