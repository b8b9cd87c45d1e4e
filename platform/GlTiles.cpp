#include "platform/GlTiles.h"

#include <algorithm>
#include <cmath>

namespace {

// The first and last texels that samples at coordinates up to v may read.
int First(float v, float lo, float hi, int size) {
    return std::clamp(static_cast<int>(std::floor(std::clamp(v, lo, hi) - 0.5f)), 0, size - 1);
}
int Last(float v, float lo, float hi, int size) {
    return std::clamp(static_cast<int>(std::ceil(std::clamp(v, lo, hi) - 0.5f)), 0, size - 1);
}

} // namespace

void PictureTiles::Build(const ImageFrame& frame) {
    width_ = frame.width, height_ = frame.height;
    alpha_.resize(static_cast<size_t>(width_) * height_);
    for (size_t i = 0; i < alpha_.size(); ++i)
        alpha_[i] = frame.pixels[i * 4 + 3];
    for (Cached& c : plans_)
        c = Cached{};
    nextSlot_ = lastHit_ = 0;
}

// What the texels that pixels inside `part` can sample let through. Samples
// stay inside src inset by half a texel, and linear filtering of a sample at
// u reads the texels floor(u - 0.5) and the one after it.
TileClass PictureTiles::Classify(const RectF& part, const RectF& src) const {
    const float loX = src.left + 0.5f, hiX = std::max(loX, src.right - 0.5f);
    const float loY = src.top + 0.5f, hiY = std::max(loY, src.bottom - 0.5f);
    const int x0 = First(part.left, loX, hiX, width_), x1 = Last(part.right, loX, hiX, width_);
    const int y0 = First(part.top, loY, hiY, height_), y1 = Last(part.bottom, loY, hiY, height_);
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
    auto same = [&](const Cached& c) {
        return c.used && c.src.left == src.left && c.src.top == src.top &&
               c.src.right == src.right && c.src.bottom == src.bottom;
    };
    // Runs of draws from one source rectangle are the common case (debris).
    if (same(plans_[lastHit_]))
        return plans_[lastHit_].runs;
    for (size_t i = 0; i < plans_.size(); ++i)
        if (same(plans_[i])) {
            lastHit_ = i;
            return plans_[i].runs;
        }
    lastHit_ = nextSlot_;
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
    for (TileRun& run : c.runs)
        if (run.kind == TileClass::Mixed)
            Trim(run.src, src);
    return c.runs;
}

// Narrows a part to where its samples can be other than clear: a sample at u
// reads only clear texels when u <= x0 - 0.5 or u >= x1 + 1.5 for the first
// and last columns x0, x1 that hold any alpha. A side stays where the clamp
// to src would pull samples from outside back in.
void PictureTiles::Trim(RectF& part, const RectF& src) const {
    const float loX = src.left + 0.5f, hiX = std::max(loX, src.right - 0.5f);
    const float loY = src.top + 0.5f, hiY = std::max(loY, src.bottom - 0.5f);
    const int x0 = First(part.left, loX, hiX, width_), x1 = Last(part.right, loX, hiX, width_);
    const int y0 = First(part.top, loY, hiY, height_), y1 = Last(part.bottom, loY, hiY, height_);
    int left = x1 + 1, right = x0 - 1, top = y1 + 1, bottom = y0 - 1;
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* row = &alpha_[static_cast<size_t>(y) * width_];
        for (int x = x0; x <= x1; ++x)
            if (row[x]) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    }
    if (right < left)
        return;
    auto narrow = [](float& from, float& to, float lo, float hi, int first, int last) {
        const float start = static_cast<float>(first) - 0.5f, end = static_cast<float>(last) + 1.5f;
        if (start > lo && start > from)
            from = start;
        if (end < hi && end < to)
            to = end;
    };
    narrow(part.left, part.right, loX, hiX, left, right);
    narrow(part.top, part.bottom, loY, hiY, top, bottom);
}
