// Where the 600 x 720 picture goes in a drawable of any size: as large as
// fits with its 5:6 shape, centred, the rest black bars.
#pragma once

struct PlayArea {
    int x, y, width, height; // drawable pixels from its top-left corner
};

PlayArea FitPlayArea(int drawableWidth, int drawableHeight);
