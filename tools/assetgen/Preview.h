// Pictures for docs/: the sprite sheet on a checkerboard, and one frame of
// play composed from our own pictures the way the game layers them.
#pragma once

#include <cairo.h>

#include <string>

void WritePreviews(cairo_surface_t* sheet, cairo_surface_t* back, const std::string& dir);
