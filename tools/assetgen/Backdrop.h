// The background picture "back01.png": the far layer (rows 0-1536), the near
// layer (rows 1536-3072), both 600 wide and repeating every 768 rows, and the
// title picture at (600, 0)-(1800, 768), drawn twice as wide as it is shown.
#pragma once

#include <cairo.h>

#include "game/AssetTable.h"

constexpr int kBackWidth = BackgroundWidth;
constexpr int kBackHeight = BackgroundHeight;
constexpr int kLayerPeriod = 768;

cairo_surface_t* DrawBackdrop();
