#include "platform/PlayArea.h"

#include <algorithm>

#include "gfx/Draw.h"

PlayArea FitPlayArea(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    // In integers, rounded to the nearest pixel: the play area and its whole
    // multiples fill the drawable exactly.
    constexpr long long W = PlayAreaWidth, H = PlayAreaHeight;
    PlayArea area{0, 0, w, h};
    if (w * H > h * W)
        area.width = std::max(1, static_cast<int>((h * W * 2 + H) / (H * 2)));
    else
        area.height = std::max(1, static_cast<int>((w * H * 2 + W) / (W * 2)));
    area.x = (w - area.width) / 2;
    area.y = (h - area.height) / 2;
    return area;
}
