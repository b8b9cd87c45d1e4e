// The pixels of the play area that later opaque primitives draw over, a bit
// a pixel. An opaque primitive is drawn unblended: what lies under it when it
// is drawn cannot show, so an earlier primitive wholly under such pixels can
// be left out and the frame stays the same.
#pragma once

#include <cstdint>
#include <vector>

class CoverMask {
public:
    // Nothing covered, over an area of `width` by `height` pixels.
    void Reset(int width, int height);
    // Covers the pixels whose centres lie inside the rectangle (drawable
    // pixels, rows top first), kept clear of its edges by more than the
    // rasteriser's rounding of a vertex.
    void Cover(float left, float top, float right, float bottom);
    // Whether every pixel that meets the box is covered; true for a box
    // wholly outside the area, which draws nothing.
    bool Covers(float left, float top, float right, float bottom) const;

private:
    std::vector<uint64_t> bits_; // rows of words_ words
    int width_ = 0, height_ = 0, words_ = 0;
    int x0_ = 0, y0_ = 0, x1_ = -1, y1_ = -1; // every covered pixel lies inside
};
