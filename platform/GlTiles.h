// Pictures cut into tiles by what their texels let through: clear tiles are
// not drawn at all, opaque ones need no blending. Exact: a skipped tile
// samples only clear texels, so it would have added nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/Draw.h"
#include "gfx/Image.h"

enum class TileClass : uint8_t { Clear, Opaque, Mixed };

// A run of tiles of one class along one row, in the picture's texels.
struct TileRun {
    RectF src;
    TileClass kind;
};

class PictureTiles {
public:
    static constexpr int Tile = 32;

    // Keeps what the picture's alpha tells planning; forgets every plan.
    void Build(const ImageFrame& frame);
    // The runs that cover `src`, row by row; the plan is worked out once per
    // source rectangle and kept.
    const std::vector<TileRun>& Plan(const RectF& src);

private:
    TileClass Classify(const RectF& part, const RectF& src) const;
    void Trim(RectF& part, const RectF& src) const;

    struct Cached {
        RectF src{};
        bool used = false;
        std::vector<TileRun> runs;
    };
    // A bit a texel, rows of `words_` words: alpha above 0, alpha below 255.
    std::vector<uint64_t> seen_, partial_;
    int width_ = 0, height_ = 0, words_ = 0;
    std::array<Cached, 64> plans_{};
    size_t nextSlot_ = 0, lastHit_ = 0;
};
