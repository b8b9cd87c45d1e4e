// The four options' formation about the ship, shared by their anchors each
// frame and by ResetGame.
#pragma once

#include "game/World.h"
#include "gfx/Draw.h"

// Offsets from the ship's centre: 0 and 2 on the left, 1 and 3 on the right.
constexpr PointF OptionFormation[OptionCount] = {{-50, 50}, {50, 50}, {-100, 100}, {100, 100}};
