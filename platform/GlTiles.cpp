#include "platform/GlTiles.h"

#include <algorithm>
#include <cmath>

void PictureTiles::Build(const ImageFrame& frame) {
    width_ = frame.width, height_ = frame.height;
    alpha_.resize(static_cast<size_t>(width_) * height_);
    for (size_t i = 0; i < alpha_.size(); ++i)
        alpha_[i] = frame.pixels[i * 4 + 3];
    for (Cached& c : plans_)
        c = Cached{};
    nextSlot_ = 0;
}

// What the texels that pixels inside `part` can sample let through. Samples
// stay inside src inset by half a texel, and linear filtering of a sample at
// u reads the texels floor(u - 0.5) and the one after it.
TileClass PictureTiles::Classify(const RectF& part, const RectF& src) const {
    const float loX = src.left + 0.5f, hiX = std::max(loX, src.right - 0.5f);
    const float loY = src.top + 0.5f, hiY = std::max(loY, src.bottom - 0.5f);
    auto first = [](float v, float lo, float hi, int size) {
        return std::clamp(static_cast<int>(std::floor(std::clamp(v, lo, hi) - 0.5f)), 0, size - 1);
    };
    auto last = [](float v, float lo, float hi, int size) {
        return std::clamp(static_cast<int>(std::ceil(std::clamp(v, lo, hi) - 0.5f)), 0, size - 1);
    };
    const int x0 = first(part.left, loX, hiX, width_), x1 = last(part.right, loX, hiX, width_);
    const int y0 = first(part.top, loY, hiY, height_), y1 = last(part.bottom, loY, hiY, height_);
    bool clear = true, opaque = true;
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* row = &alpha_[static_cast<size_t>(y) * width_];
        for (int x = x0; x <= x1; ++x) {
            clear &= row[x] == 0;
            opaque &= row[x] == 255;
        }
        if (!clear && !opaque)
            return TileClass::Mixed;
    }
    return clear ? TileClass::Clear : opaque ? TileClass::Opaque : TileClass::Mixed;
}

const std::vector<TileRun>& PictureTiles::Plan(const RectF& src) {
    for (Cached& c : plans_)
        if (c.used && c.src.left == src.left && c.src.top == src.top && c.src.right == src.right &&
            c.src.bottom == src.bottom)
            return c.runs;
    Cached& c = plans_[nextSlot_];
    nextSlot_ = (nextSlot_ + 1) % plans_.size();
    c.used = true;
    c.src = src;
    c.runs.clear();
    if (alpha_.empty() || !(src.right > src.left) || !(src.bottom > src.top)) {
        c.runs.push_back(TileRun{src, TileClass::Mixed});
        return c.runs;
    }
    for (float top = src.top; top < src.bottom; top += Tile) {
        const float bottom = std::min(src.bottom, top + Tile);
        for (float left = src.left; left < src.right; left += Tile) {
            const RectF part{left, top, std::min(src.right, left + Tile), bottom};
            const TileClass kind = Classify(part, src);
            if (!c.runs.empty() && c.runs.back().kind == kind && c.runs.back().src.top == top &&
                c.runs.back().src.right == part.left)
                c.runs.back().src.right = part.right;
            else
                c.runs.push_back(TileRun{part, kind});
        }
    }
    return c.runs;
}
