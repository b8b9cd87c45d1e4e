// The two shipped pictures, decoded with SDL2_image as the game decodes them.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

struct Picture {
    int w = 0, h = 0;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface{nullptr, SDL_FreeSurface};

    const std::uint8_t* Px(int x, int y) const {
        return static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    }
    std::uint8_t Alpha(int x, int y) const { return Px(x, y)[3]; }
};

// Decoded once per picture, as straight RGBA bytes.
const Picture& Load(const char* name) {
    static std::map<std::string, Picture> cache;
    Picture& p = cache[name];
    if (p.surface)
        return p;
    const std::string path = std::string(VX_ASSET_DIR) + "/images/" + name;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw)
        ADD_FAILURE() << path << ": " << IMG_GetError();
    if (!raw)
        std::abort();
    p.surface.reset(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(raw);
    p.w = p.surface->w;
    p.h = p.surface->h;
    return p;
}

struct Rect {
    const char* name;
    int left, top, right, bottom;
};

// Every rectangle the game cuts from the sprite sheet.
const Rect kSprites[] = {
    {"ship", 0, 0, 50, 100},
    {"fighter", 50, 0, 110, 60},
    {"chunk", 110, 0, 140, 30},
    {"option", 110, 30, 160, 100},
    {"spark B", 62, 84, 78, 100},
    {"spark A", 94, 84, 110, 100},
    {"reticle", 200, 0, 270, 70},
    {"medium 0", 0, 100, 300, 400},
    {"medium 1", 300, 100, 600, 400},
    {"medium 2", 600, 100, 900, 400},
    {"large 0", 0, 400, 400, 1200},
    {"large 1", 400, 400, 800, 1200},
    {"large 2", 800, 400, 1200, 1200},
    {"large 3", 0, 1200, 400, 2000},
    {"large 4", 400, 1200, 800, 2000},
    {"large 5", 800, 1200, 1200, 2000},
    {"large 6", 0, 2000, 400, 2800},
    {"large 7", 400, 2000, 800, 2800},
    {"large 8", 800, 2000, 1200, 2800},
    {"large 9", 0, 2800, 400, 3600},
    {"sight frame", 1200, 0, 1600, 300},
    {"lock panel", 1200, 300, 1600, 600},
};

TEST(Pictures, DecodeAtLeastTheSizesTheGameReads) {
    const Picture& back = Load("back01.png");
    EXPECT_GE(back.w, 1800);
    EXPECT_GE(back.h, 3072);
    const Picture& sheet = Load("jiki1.png");
    EXPECT_GE(sheet.w, 1600);
    EXPECT_GE(sheet.h, 3600);
}

TEST(Pictures, EverySpriteIsVisibleInsideATransparentMargin) {
    const Picture& sheet = Load("jiki1.png");
    for (const Rect& r : kSprites) {
        SCOPED_TRACE(r.name);
        int visible = 0, marginOpaque = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const bool margin =
                    x < r.left + 2 || x >= r.right - 2 || y < r.top + 2 || y >= r.bottom - 2;
                const std::uint8_t a = sheet.Alpha(x, y);
                if (margin && a != 0)
                    ++marginOpaque;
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
    const Picture& sheet = Load("jiki1.png");
    int clear = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 1200; x < 1600; ++x)
            clear += sheet.Alpha(x, y) < 16;
    EXPECT_GE(clear, 400 * 300 * 85 / 100);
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
    const Picture& back = Load("back01.png");
    for (int top : {0, 1536}) {
        SCOPED_TRACE(top == 0 ? "far layer" : "near layer");
        int differing = 0;
        for (int r = 0; r < 768; ++r)
            differing += std::memcmp(back.Px(0, top + r), back.Px(0, top + r + 768), 600 * 4) != 0;
        EXPECT_EQ(differing, 0) << "rows that differ from the row 768 below";
        // Where the period wraps the picture changes no more than between any
        // two neighbouring rows.
        double typical = 0;
        for (int r = top; r < top + 767; ++r)
            typical += RowDifference(back, r, r + 1);
        typical /= 767;
        EXPECT_LE(RowDifference(back, top + 767, top + 768), 3 * typical + 1.0);
    }
}

TEST(Pictures, FarLayerIsOpaqueNearLayerMostlyClear) {
    const Picture& back = Load("back01.png");
    int notOpaque = 0;
    for (int y = 0; y < 1536; ++y)
        for (int x = 0; x < 600; ++x)
            notOpaque += back.Alpha(x, y) != 255;
    EXPECT_EQ(notOpaque, 0);
    int clear = 0;
    for (int y = 1536; y < 3072; ++y)
        for (int x = 0; x < 600; ++x)
            clear += back.Alpha(x, y) < 128;
    EXPECT_GE(clear, 600 * 1536 * 7 / 10);
}

TEST(Pictures, TitleAreaHoldsAPicture) {
    const Picture& back = Load("back01.png");
    int shown = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 600; x < 1800; ++x)
            shown += back.Alpha(x, y) >= 64;
    EXPECT_GE(shown, 1200 * 768 / 4);
}

} // namespace
