// How large the window opens: the play area times a scale that fits the
// usable part of the display (inside panels and docks, with room for the
// title bar).
#pragma once

#include "gfx/Draw.h"

// Room kept above the client area for a window manager's title bar, which is
// not known before the window exists.
constexpr int TitleBarAllowance = 40;
// Scales are multiples of 1/20: 600 and 720 times one are whole pixels.
constexpr int ScaleSteps = 20;

// `requested` 0 means no choice was made: 1, or less where 1 does not fit.
// A requested scale is kept when it fits and cut to the largest that does
// otherwise, so the whole play area is always on the screen. A usable area
// of 0 x 0 (unknown) leaves the scale as it is.
double ChooseWindowScale(double requested, int usableWidth, int usableHeight);

// The client size in window points for a scale.
int ScaledSize(int size, double scale);
