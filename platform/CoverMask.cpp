#include "platform/CoverMask.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/BitRows.h"

namespace {

// llvmpipe snaps vertices to 1/256 of a pixel, and a vertex shader's corner
// may land an ulp off the record's: a centre nearer an edge than this may
// fall on either side of it.
constexpr float EdgeSlack = 1.0f / 64;

} // namespace

void CoverMask::Reset(int width, int height) {
    width_ = std::max(width, 0), height_ = std::max(height, 0);
    words_ = (width_ + 63) / 64;
    bits_.assign(static_cast<size_t>(words_) * height_, 0);
    x0_ = y0_ = std::numeric_limits<int>::max(), x1_ = y1_ = -1;
}

void CoverMask::Cover(float left, float top, float right, float bottom) {
    // Centres c = i + 0.5 with left + slack <= c < right - slack.
    auto first = [](float lo) { return static_cast<int>(std::ceil(lo + EdgeSlack - 0.5f)); };
    auto last = [](float hi) { return static_cast<int>(std::ceil(hi - EdgeSlack - 0.5f)) - 1; };
    if (!(left > -1e6f && right < 1e6f && top > -1e6f && bottom < 1e6f))
        return;
    const int x0 = std::max(first(left), 0), x1 = std::min(last(right), width_ - 1);
    const int y0 = std::max(first(top), 0), y1 = std::min(last(bottom), height_ - 1);
    if (x1 < x0 || y1 < y0)
        return;
    for (int y = y0; y <= y1; ++y) {
        uint64_t* row = &bits_[static_cast<size_t>(y) * words_];
        for (int w = x0 >> 6; w <= x1 >> 6; ++w)
            row[w] |= ColumnsWithin(w, x0, x1);
    }
    x0_ = std::min(x0_, x0), y0_ = std::min(y0_, y0);
    x1_ = std::max(x1_, x1), y1_ = std::max(y1_, y1);
}

bool CoverMask::Covers(float left, float top, float right, float bottom) const {
    if (!(left > -1e6f && right < 1e6f && top > -1e6f && bottom < 1e6f))
        return false;
    left = std::max(left, 0.0f), top = std::max(top, 0.0f);
    right = std::min(right, static_cast<float>(width_));
    bottom = std::min(bottom, static_cast<float>(height_));
    if (!(right > left && bottom > top))
        return true;
    // Most boxes lie beyond every covered pixel.
    if (left < static_cast<float>(x0_) || right > static_cast<float>(x1_ + 1) ||
        top < static_cast<float>(y0_) || bottom > static_cast<float>(y1_ + 1))
        return false;
    // Every pixel the box reaches into at all.
    const int x0 = static_cast<int>(std::floor(left));
    const int x1 = static_cast<int>(std::ceil(right)) - 1;
    const int y0 = static_cast<int>(std::floor(top));
    const int y1 = static_cast<int>(std::ceil(bottom)) - 1;
    for (int y = y0; y <= y1; ++y) {
        const uint64_t* row = &bits_[static_cast<size_t>(y) * words_];
        for (int w = x0 >> 6; w <= x1 >> 6; ++w) {
            const uint64_t want = ColumnsWithin(w, x0, x1);
            if ((row[w] & want) != want)
                return false;
        }
    }
    return true;
}
