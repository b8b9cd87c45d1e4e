// The two shipped pictures, decoded with SDL2_image as the game decodes them.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/AssetTable.h"

namespace {

// Checks the shipped background and sprite sheet pixel by pixel against the sizes and rectangles
// of the asset table. Load decodes a file on its first request and keeps it for the rest of the
// run, so the tests share one copy and need no order among themselves. They then read it through
// Px and Alpha, neither of which checks bounds, so a rectangle must lie inside its picture.
// Rectangles are half-open: the right column and bottom row are not part of them.
struct Picture {
    int w = 0, h = 0;
    // A function pointer deleter has no usable default, so it is named here; this keeps Picture
    // default-constructible, which the cache's operator[] needs.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface{nullptr, SDL_FreeSurface};

    // Rows lie `pitch` bytes apart, which can be more than w * 4 when SDL pads them.
    const std::uint8_t* Px(int x, int y) const {
        return static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    }
    std::uint8_t Alpha(int x, int y) const { return Px(x, y)[3]; }
};

// Decoded once per picture, as straight RGBA bytes.
const Picture& Load(const AssetFile& file) {
    static std::map<std::string, Picture> cache;
    // The first request inserts an empty Picture, and its null surface means "not decoded yet".
    // Map entries stay put as others are added, so a test may hold both pictures by reference.
    Picture& p = cache[file.path];
    if (p.surface)
        return p;
    const std::string path = std::string(VX_ASSET_DIR) + "/" + file.path;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw)
        ADD_FAILURE() << path << ": " << IMG_GetError();
    // ADD_FAILURE only records the failure and goes on, and there is no picture to return a
    // reference to, so the run ends here.
    if (!raw)
        std::abort();
    // RGBA32 means R, G, B, A in memory order on any byte order, which is why Alpha can read byte
    // 3. The result is a new surface, so `raw` is freed separately.
    p.surface.reset(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(raw);
    p.w = p.surface->w;
    p.h = p.surface->h;
    return p;
}

TEST(Pictures, DecodeAtLeastTheSizesTheGameReads) {
    const Picture& back = Load(BackgroundFile);
    EXPECT_GE(back.w, BackgroundWidth);
    EXPECT_GE(back.h, BackgroundHeight);
    const Picture& sheet = Load(SpriteSheetFile);
    EXPECT_GE(sheet.w, SpriteSheetWidth);
    EXPECT_GE(sheet.h, SpriteSheetHeight);
}

TEST(Pictures, EverySpriteIsVisibleInsideATransparentMargin) {
    const Picture& sheet = Load(SpriteSheetFile);
    for (const NamedSprite& sprite : SheetSprites) {
        SCOPED_TRACE(sprite.name);
        const RectF& f = sprite.source;
        const struct {
            int left, top, right, bottom;
        } r{static_cast<int>(f.left), static_cast<int>(f.top), static_cast<int>(f.right),
            static_cast<int>(f.bottom)};
        int visible = 0, marginOpaque = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                // The margin is two pixels wide: for columns 10 to 19 it is 10, 11, 18 and 19.
                const bool margin =
                    x < r.left + 2 || x >= r.right - 2 || y < r.top + 2 || y >= r.bottom - 2;
                const std::uint8_t a = sheet.Alpha(x, y);
                if (margin && a != 0)
                    ++marginOpaque;
                // Fainter pixels inside the margin count neither for nor against the sprite.
                if (!margin && a >= 64)
                    ++visible;
            }
        const int area = (r.right - r.left) * (r.bottom - r.top);
        EXPECT_EQ(marginOpaque, 0);
        EXPECT_GE(visible, area / 100) << "too little of the sprite shows";
    }
}

TEST(Pictures, SightFrameIsMostlyClear) {
    // It is drawn in front of the ship in every frame.
    const Picture& sheet = Load(SpriteSheetFile);
    int clear = 0;
    const RectF& f = SightFrameSprite;
    for (int y = static_cast<int>(f.top); y < f.bottom; ++y)
        for (int x = static_cast<int>(f.left); x < f.right; ++x)
            clear += sheet.Alpha(x, y) < 16;
    EXPECT_GE(clear, (f.right - f.left) * (f.bottom - f.top) * 85 / 100);
}

TEST(Pictures, LockPanelLeavesTheMiddleClearAndSitsOnTheSightFramesCorners) {
    // Drawn once per locked target, up to six deep: any tint inside it would
    // pile up over the targets.
    const Picture& sheet = Load(SpriteSheetFile);
    const RectF& lock = LockPanelSprite;
    const RectF& sight = SightFrameSprite;
    int tinted = 0;
    for (int y = int(lock.top) + 40; y < lock.bottom - 40; ++y)
        for (int x = int(lock.left) + 80; x < lock.right - 80; ++x)
            tinted += sheet.Alpha(x, y) > 0;
    EXPECT_EQ(tinted, 0);
    // The panel is drawn from 200 px left of the ship, whose centre keeps 24 px
    // from either side of the 600 px screen: only its middle 48 columns show
    // wherever the ship is, so its tag along the top stays inside them (the
    // brackets' glow reaches 80 px in from the corners).
    int outside = 0, tag = 0;
    for (int y = int(lock.top); y < lock.top + 40; ++y)
        for (int x = int(lock.left) + 90; x < lock.right - 90; ++x) {
            const bool shown = x >= lock.left + 200 - 24 && x < lock.left + 200 + 24;
            (shown ? tag : outside) += sheet.Alpha(x, y) > 0;
        }
    EXPECT_EQ(outside, 0) << "pixels of the tag that the screen's edge can cut off";
    EXPECT_GT(tag, 0);
    // The first solid pixel of each cell's top-left corner, and of its bottom-right.
    auto corner = [&](const RectF& r, int sx, int sy) {
        const int x0 = sx > 0 ? int(r.left) : int(r.right) - 1,
                  y0 = sy > 0 ? int(r.top) : int(r.bottom) - 1;
        for (int d = 0; d < 60; ++d)
            for (int k = 0; k <= d; ++k) {
                const int x = x0 + sx * k, y = y0 + sy * (d - k);
                if (k == d - k && sheet.Alpha(x, y) > 150)
                    return d;
            }
        return -1;
    };
    for (int s : {1, -1}) {
        EXPECT_NE(corner(sight, s, s), -1);
        EXPECT_EQ(corner(lock, s, s), corner(sight, s, s));
    }
}

// Relative luminance of an sRGB pixel.
double Luminance(const std::uint8_t* px) {
    // Alpha is ignored, so the result, 0 for black to 1 for white, suits only pixels that are
    // nearly opaque.
    double l[3];
    for (int c = 0; c < 3; ++c) {
        const double v = px[c] / 255.0;
        l[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

TEST(Pictures, EveryEnemyCraftsEdgeStandsOutFromTheFarLayer) {
    // Dark hulls carry a light rim: the solid pixels next to transparent ones
    // reach 3:1 against the brightest twentieth of the far layer.
    const Picture& back = Load(BackgroundFile);
    std::vector<double> far;
    for (int y = int(FarLayerSource.top); y < FarLayerSource.bottom; y += 2)
        for (int x = int(FarLayerSource.left); x < FarLayerSource.right; x += 2)
            far.push_back(Luminance(back.Px(x, y)));
    // Puts the 95th percentile in its sorted place without sorting the rest: of 1000 samples,
    // index 950. The next line must use the same index.
    std::nth_element(far.begin(), far.begin() + far.size() * 95 / 100, far.end());
    const double bright = far[far.size() * 95 / 100];
    const Picture& sheet = Load(SpriteSheetFile);
    std::vector<std::pair<const char*, RectF>> craft = {{"fighter", FighterSprite}};
    for (const RectF& r : MediumCraftSprites)
        craft.push_back({"medium", r});
    for (const RectF& r : LargeCraftSprites)
        craft.push_back({"large", r});
    for (const auto& [name, r] : craft) {
        SCOPED_TRACE(::testing::Message() << name << " at " << r.left << ", " << r.top);
        int edge = 0, lit = 0;
        // Starting two pixels in keeps the probes below, which reach two pixels away, inside this
        // craft's cell.
        for (int y = int(r.top) + 2; y < r.bottom - 2; ++y)
            for (int x = int(r.left) + 2; x < r.right - 2; ++x) {
                if (sheet.Alpha(x, y) < 230)
                    continue;
                // Looking two pixels away lets a half-transparent smoothing pixel lie between hull
                // and space.
                const bool open = sheet.Alpha(x - 2, y) < 25 || sheet.Alpha(x + 2, y) < 25 ||
                                  sheet.Alpha(x, y - 2) < 25 || sheet.Alpha(x, y + 2) < 25;
                if (!open)
                    continue;
                ++edge;
                // With `bright` at 0.10 an edge pixel needs a luminance of 0.40: 0.45 / 0.15 = 3.
                lit += (Luminance(sheet.Px(x, y)) + 0.05) / (bright + 0.05) >= 3.0;
            }
        // With no edge pixels the next check would pass as 0 >= 0.
        ASSERT_GT(edge, 0);
        EXPECT_GE(lit, edge * 95 / 100) << lit << " of " << edge << " edge pixels";
    }
}

// Mean absolute difference of all four channels between two rows of a layer.
double RowDifference(const Picture& p, int a, int b) {
    long sum = 0;
    for (int x = 0; x < 600; ++x)
        for (int c = 0; c < 4; ++c)
            sum += std::abs(p.Px(x, a)[c] - p.Px(x, b)[c]);
    return sum / (600.0 * 4);
}

TEST(Pictures, LayersRepeatEvery768RowsWithoutASeam) {
    const Picture& back = Load(BackgroundFile);
    for (const RectF* layer : {&FarLayerSource, &NearLayerSource}) {
        SCOPED_TRACE(layer == &FarLayerSource ? "far layer" : "near layer");
        const int top = static_cast<int>(layer->top);
        int differing = 0;
        // Compares raw bytes from column 0, colour under clear pixels included, and reads 1536
        // rows from `top`, two whole periods.
        for (int r = 0; r < 768; ++r)
            differing += std::memcmp(back.Px(0, top + r), back.Px(0, top + r + 768), 600 * 4) != 0;
        EXPECT_EQ(differing, 0) << "rows that differ from the row 768 below";
        // Where the period wraps the picture changes no more than between any
        // two neighbouring rows.
        double typical = 0;
        for (int r = top; r < top + 767; ++r)
            typical += RowDifference(back, r, r + 1);
        typical /= 767;
        // The added 1.0 leaves room when the rows hardly differ: a typical 2.0 allows 7.0, a
        // typical 0 still allows 1.0.
        EXPECT_LE(RowDifference(back, top + 767, top + 768), 3 * typical + 1.0);
    }
}

TEST(Pictures, FarLayerIsOpaqueNearLayerMostlyClear) {
    const Picture& back = Load(BackgroundFile);
    int notOpaque = 0;
    for (int y = static_cast<int>(FarLayerSource.top); y < FarLayerSource.bottom; ++y)
        for (int x = 0; x < 600; ++x)
            notOpaque += back.Alpha(x, y) != 255;
    EXPECT_EQ(notOpaque, 0);
    int clear = 0;
    for (int y = static_cast<int>(NearLayerSource.top); y < NearLayerSource.bottom; ++y)
        for (int x = 0; x < 600; ++x)
            clear += back.Alpha(x, y) < 128;
    // Multiplying before dividing matters in integers, as 7 / 10 alone would be 0; the bound is
    // 645120 of 921600 pixels.
    EXPECT_GE(clear, 600 * 1536 * 7 / 10);
}

TEST(Pictures, TitleAreaHoldsAPicture) {
    const Picture& back = Load(BackgroundFile);
    int shown = 0;
    const RectF& t = TitleSource;
    for (int y = static_cast<int>(t.top); y < t.bottom; ++y)
        for (int x = static_cast<int>(t.left); x < t.right; ++x)
            shown += back.Alpha(x, y) >= 64;
    // A quarter of a 1200 by 768 area, 230400 pixels, must be at least a quarter opaque.
    EXPECT_GE(shown, 1200 * 768 / 4);
}

} // namespace
