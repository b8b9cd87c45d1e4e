#include "platform/GlTiles.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/BitRows.h"

namespace {

// The first and last texels that samples at coordinates up to v may read.
int First(float v, float lo, float hi, int size) {
    return std::clamp(static_cast<int>(std::floor(std::clamp(v, lo, hi) - 0.5f)), 0, size - 1);
}
int Last(float v, float lo, float hi, int size) {
    return std::clamp(static_cast<int>(std::ceil(std::clamp(v, lo, hi) - 0.5f)), 0, size - 1);
}

// The bits of word w of a row that lie in columns x0 to x1.
uint64_t Within(const uint64_t* row, int w, int x0, int x1) {
    return row[w] & ColumnsWithin(w, x0, x1);
}

bool AnyIn(const uint64_t* row, int x0, int x1) {
    for (int w = x0 >> 6; w <= x1 >> 6; ++w)
        if (Within(row, w, x0, x1))
            return true;
    return false;
}

// The first and last columns from x0 to x1 whose bit is set; false for none.
bool SpanIn(const uint64_t* row, int x0, int x1, int& first, int& last) {
    int w = x0 >> 6;
    uint64_t bits = 0;
    for (; w <= x1 >> 6 && !(bits = Within(row, w, x0, x1)); ++w) {
    }
    if (!bits)
        return false;
    first = w * 64 + std::countr_zero(bits);
    for (w = x1 >> 6; !(bits = Within(row, w, x0, x1)); --w) {
    }
    last = w * 64 + 63 - std::countl_zero(bits);
    return true;
}

} // namespace

// Two bits a texel are all planning needs: whether it lets anything through,
// and whether it lets all through.
void PictureTiles::Build(const ImageFrame& frame) {
    width_ = frame.width, height_ = frame.height;
    words_ = (width_ + 63) / 64;
    const size_t size = static_cast<size_t>(words_) * height_;
    seen_.resize(size);
    partial_.resize(size);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* texel = &frame.pixels[static_cast<size_t>(y) * width_ * 4];
        const size_t row = static_cast<size_t>(y) * words_;
        for (int w = 0; w < words_; ++w) {
            const int n = std::min(64, width_ - w * 64);
            uint64_t seen = 0, partial = 0;
            for (int i = 0; i < n; ++i) {
                const uint8_t alpha = texel[(w * 64 + i) * 4 + 3];
                seen |= uint64_t{alpha != 0} << i;
                partial |= uint64_t{alpha != 255} << i;
            }
            seen_[row + w] = seen;
            partial_[row + w] = partial;
        }
    }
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
        const size_t row = static_cast<size_t>(y) * words_;
        clear = clear && !AnyIn(&seen_[row], x0, x1);
        opaque = opaque && !AnyIn(&partial_[row], x0, x1);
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
    if (seen_.empty() || !(src.right > src.left) || !(src.bottom > src.top)) {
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
        int first = 0, last = 0;
        if (SpanIn(&seen_[static_cast<size_t>(y) * words_], x0, x1, first, last)) {
            left = std::min(left, first), right = std::max(right, last);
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
