// The ships of the game, each drawn into its own cell of the sprite sheet.
// Cells are given by their top-left corner; every drawing stays at least
// a few pixels inside its cell.
#pragma once

#include <cairo.h>

void DrawPlayerShip(cairo_t* cr, double ox, double oy);             // 50 x 100, nose up
void DrawOptionPod(cairo_t* cr, double ox, double oy);              // 50 x 70
void DrawFighter(cairo_t* cr, double ox, double oy);                // 60 x 60, nose down
void DrawMediumCraft(cairo_t* cr, int which, double ox, double oy); // 300 x 300, 0..2
void DrawLargeCraft(cairo_t* cr, int which, double ox, double oy);  // 400 x 800, 0..9
