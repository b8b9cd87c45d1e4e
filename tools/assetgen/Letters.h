// The game's own angular stroke lettering: the logo and the HUD words.
#pragma once

#include <cairo.h>

#include <string_view>

// Adds the strokes of `text` to the current path, letters `h` high with their
// top-left corner at (x, y). Returns the width the text takes.
double LetterPath(cairo_t* cr, std::string_view text, double x, double y, double h, double spacing);
double LetterWidth(std::string_view text, double h, double spacing);
