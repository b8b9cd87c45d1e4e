// The sprite sheet "jiki1.png": where each sprite lives and how it is drawn.
#pragma once

#include <cairo.h>

struct SheetRect {
    const char* name;
    int left, top, right, bottom;
};

constexpr int kSheetWidth = 1600;
constexpr int kSheetHeight = 3600;

// Every rectangle the game reads from the sheet.
extern const SheetRect kSheetRects[];
extern const int kSheetRectCount;

cairo_surface_t* DrawSpriteSheet();
