// The background picture "back01.png": the far layer (rows 0-1536), the near
// layer (rows 1536-3072), both 600 wide and repeating every 768 rows, and the
// title picture at (600, 0)-(1800, 768), drawn twice as wide as it is shown.
#pragma once

#include <cairo.h>

constexpr int kBackWidth = 1800;
constexpr int kBackHeight = 3072;
constexpr int kLayerPeriod = 768;

cairo_surface_t* DrawBackdrop();
