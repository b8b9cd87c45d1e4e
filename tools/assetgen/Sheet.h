// The sprite sheet "jiki1.png": where each sprite lives and how it is drawn.
#pragma once

#include <cairo.h>

#include "game/AssetTable.h"

// Where each sprite lives is the game's table (SheetSprites, AssetTable.h).
constexpr int kSheetWidth = SpriteSheetWidth;
constexpr int kSheetHeight = SpriteSheetHeight;

cairo_surface_t* DrawSpriteSheet();
