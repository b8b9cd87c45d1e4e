#include "platform/PlayArea.h"

#include <algorithm>

PlayArea FitPlayArea(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    // In integers, rounded to the nearest pixel: 600 x 720 and its whole
    // multiples fill the drawable exactly.
    PlayArea area{0, 0, w, h};
    if (static_cast<long long>(w) * 6 > static_cast<long long>(h) * 5)
        area.width = std::max(1, static_cast<int>((static_cast<long long>(h) * 5 * 2 + 6) / 12));
    else
        area.height = std::max(1, static_cast<int>((static_cast<long long>(w) * 6 * 2 + 5) / 10));
    area.x = (w - area.width) / 2;
    area.y = (h - area.height) / 2;
    return area;
}
