// GlRenderer's pixels, read back from an offscreen framebuffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "platform/Backdrop.h"
#include "platform/GlPrograms.h"
#include "platform/GlRenderer.h"
#include "platform/Offscreen.h"

namespace {

constexpr int W = 600, H = 720;

// The fixture's background: a single blue pixel.
ImageFrame BluePixel() {
    ImageFrame f;
    f.width = f.height = 1;
    f.pixels = {0, 0, 255, 255};
    return f;
}

struct Surface {
    std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<GlRenderer> renderer;
    std::vector<uint8_t> pixels;

    explicit Surface(int w, int h) {
        std::string error;
        context = OffscreenContext::Create(w, h, error);
        if (!context) {
            ADD_FAILURE() << error;
            return;
        }
        renderer = GlRenderer::Create(error);
        if (!renderer) {
            ADD_FAILURE() << error;
            return;
        }
        // Sprite sheet: 2 x 2 blocks of opaque red, opaque green and clear,
        // side by side.
        ImageFrame sheet;
        sheet.width = 6, sheet.height = 2;
        for (int i = 0; i < 12; ++i) {
            const int block = i % 6 / 2;
            sheet.pixels.insert(sheet.pixels.end(),
                                {uint8_t(block == 0 ? 255 : 0), uint8_t(block == 1 ? 255 : 0), 0,
                                 uint8_t(block < 2 ? 255 : 0)});
        }
        EXPECT_TRUE(renderer->CreateBitmap(BitmapId::SpriteSheet, sheet));
        EXPECT_TRUE(renderer->CreateBitmap(BitmapId::Background, BluePixel()));
    }
    GlRenderer& Begin() {
        context->Bind();
        renderer->BeginDraw(context->Width(), context->Height());
        renderer->Clear(ColorF{0, 0, 0, 1});
        return *renderer;
    }
    void End() {
        renderer->EndDraw();
        context->ReadPixels(pixels);
    }
    const uint8_t* At(int x, int y) const {
        return &pixels[(static_cast<size_t>(y) * context->Width() + x) * 4];
    }
    // Sum of one channel over the whole surface, in units of full pixels.
    double Total(int channel) const {
        double sum = 0;
        for (size_t i = channel; i < pixels.size(); i += 4)
            sum += pixels[i];
        return sum / 255.0;
    }
};

class Renderer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { surface_ = new Surface(W, H); }
    static void TearDownTestSuite() { delete surface_; }
    void SetUp() override { ASSERT_TRUE(surface_->renderer); }
    GlRenderer& Begin() { return surface_->Begin(); }
    void End() { surface_->End(); }
    const uint8_t* At(int x, int y) const { return surface_->At(x, y); }
    static Surface* surface_;
};
Surface* Renderer::surface_ = nullptr;

#define EXPECT_PIXEL(x, y, r, g, b, tolerance)                                                     \
    do {                                                                                           \
        const uint8_t* p_ = At(x, y);                                                              \
        EXPECT_NEAR(p_[0], r, tolerance) << "red at " << x << "," << y;                            \
        EXPECT_NEAR(p_[1], g, tolerance) << "green at " << x << "," << y;                          \
        EXPECT_NEAR(p_[2], b, tolerance) << "blue at " << x << "," << y;                           \
    } while (0)

TEST_F(Renderer, SpriteSamplesOnlyItsSourceRectangleAtAFractionalPosition) {
    // The red block scaled tenfold to a position half a pixel off the grid:
    // linear filtering must not pull in the green texels beside it.
    Begin().DrawBitmap(BitmapId::SpriteSheet, RectF{100.5f, 50.25f, 120.5f, 70.25f},
                       RectF{0, 0, 2, 2});
    End();
    int green = 0;
    for (int y = 45; y < 75; ++y)
        for (int x = 95; x < 125; ++x)
            green = std::max<int>(green, At(x, y)[1]);
    EXPECT_EQ(green, 0);
    EXPECT_PIXEL(110, 60, 255, 0, 0, 0);
    EXPECT_PIXEL(119, 69, 255, 0, 0, 0);
    // The edges are antialiased by how much of the pixel the rectangle covers.
    EXPECT_PIXEL(100, 60, 128, 0, 0, 2);
    EXPECT_PIXEL(110, 50, 191, 0, 0, 2);
    EXPECT_PIXEL(121, 60, 0, 0, 0, 0);
}

TEST_F(Renderer, ClearTexelsKeepWhatIsBelowOnWholePixels) {
    // Opaque pictures on whole pixels are drawn without blending; a picture
    // with clear texels must still blend.
    GlRenderer& r = Begin();
    r.DrawBitmap(BitmapId::Background, RectF{0, 0, 600, 720}, RectF{0, 0, 1, 1});
    r.DrawBitmap(BitmapId::SpriteSheet, RectF{100, 100, 140, 120}, RectF{2, 0, 6, 2});
    End();
    EXPECT_PIXEL(50, 50, 0, 0, 255, 0);
    EXPECT_PIXEL(105, 110, 0, 255, 0, 0);
    EXPECT_PIXEL(135, 110, 0, 0, 255, 0);
}

// A picture of clear, opaque and half-clear parts, with borders on the
// renderer's 32-texel tile grid and off it. `nudged` keeps every alpha off 0 and 255, so that no
// part of it can be skipped or drawn unblended.
ImageFrame PartlyClearPicture(bool nudged) {
    ImageFrame f;
    f.width = 150, f.height = 90;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            int a = x < 32 ? 0 : x < 96 ? 255 : (x * 5 + y * 3) % 256;
            if (y > 70 && x > 20)
                a = 255;
            if (nudged)
                a = std::clamp(a, 1, 254);
            const int r = (x * 7) % 256, g = (y * 11) % 256;
            f.pixels.insert(f.pixels.end(), {uint8_t(r * a / 255), uint8_t(g * a / 255),
                                             uint8_t(90 * a / 255), uint8_t(a)});
        }
    return f;
}

TEST_F(Renderer, PictureTilesDrawTheSameAsOnePicture) {
    struct Case {
        const char* name;
        RectF dst, src;
    } cases[] = {
        {"scaled, off the pixel grid", {20.3f, 30.6f, 225.8f, 154.1f}, {0, 0, 150, 90}},
        {"whole pixels", {10, 10, 150, 90}, {5, 0, 145, 80}},
        {"cut by the drawable's edge", {-60, 650, 90, 740}, {0, 0, 150, 90}},
    };
    const ImageFrame plain = PartlyClearPicture(false), nudged = PartlyClearPicture(true);
    for (const Case& c : cases) {
        std::vector<uint8_t> images[2];
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(surface_->renderer->CreateBitmap(BitmapId::Background, i ? nudged : plain));
            GlRenderer& r = Begin();
            r.SetColor(ColorF{0.2f, 0.8f, 0.4f, 1});
            r.FillEllipse(PointF{120, 90}, 150, 150);
            r.FillEllipse(PointF{20, 700}, 150, 150);
            r.DrawBitmap(BitmapId::Background, c.dst, c.src);
            End();
            images[i] = surface_->pixels;
            // Clear, ellipses, the opaque runs, the rest: however its parts
            // are drawn, a picture adds no more draws than that.
            EXPECT_LE(surface_->renderer->LastFrameStats().batches, i ? 3u : 4u) << c.name;
        }
        int worst = 0;
        for (size_t i = 0; i < images[0].size(); ++i)
            worst = std::max(worst, std::abs(images[0][i] - images[1][i]));
        EXPECT_LE(worst, 2) << c.name;
    }
    // The fixture's background again, for the tests after this one.
    ASSERT_TRUE(surface_->renderer->CreateBitmap(BitmapId::Background, BluePixel()));
}

TEST_F(Renderer, LineHasRoundCapsAndClampsBrightColours) {
    GlRenderer& r = Begin();
    // Width 8 from (100, 100) to (200, 100): a cap of radius 4 at each end.
    r.SetColor(ColorF{1, 1, 1, 1});
    r.DrawLine(PointF{100, 100}, PointF{200, 100}, 8);
    // A colour five times too bright at half opacity draws as full intensity.
    r.SetColor(ColorF{5, 2.5f, 0, 0.5f});
    r.DrawLine(PointF{100, 300}, PointF{200, 300}, 8);
    End();
    EXPECT_PIXEL(97, 100, 255, 255, 255, 0); // inside the cap
    EXPECT_PIXEL(98, 102, 255, 255, 255, 0); // 2.9 from the end point, diagonally
    EXPECT_PIXEL(96, 103, 0, 0, 0, 0);       // a square cap would cover this corner
    EXPECT_PIXEL(203, 96, 0, 0, 0, 0);
    EXPECT_PIXEL(95, 100, 0, 0, 0, 0);       // 4.5 beyond the end
    EXPECT_PIXEL(96, 100, 246, 246, 246, 3); // the cap's tip: 96 % of the pixel
    EXPECT_PIXEL(150, 96, 255, 255, 255, 0);
    EXPECT_PIXEL(150, 95, 0, 0, 0, 0);
    EXPECT_PIXEL(150, 300, 128, 128, 0, 1);
}

TEST_F(Renderer, GlowLineIsItsThreeStrokes) {
    // One quad per glow line must give the picture of the three strokes,
    // across colours, angles and lengths down to a point.
    struct Case {
        uint32_t rgb;
        PointF from, to;
    } cases[] = {
        {0x00FF00, {100, 100}, {300, 100}},
        {0x202040, {120, 200}, {400, 380}},
        {0xFF8000, {50.3f, 600.7f}, {52.1f, 560.2f}},
        {0xFFFFFF, {500, 500}, {500, 500}},
    };
    std::vector<uint8_t> strokes, quad;
    for (bool single : {false, true}) {
        GlRenderer& r = Begin();
        for (const Case& c : cases) {
            if (single)
                r.GlowLine(c.rgb, c.from, c.to);
            else
                StrokeGlowLine(r, c.rgb, c.from, c.to);
        }
        End();
        (single ? quad : strokes) = surface_->pixels;
    }
    int worst = 0;
    for (size_t i = 0; i < quad.size(); ++i)
        worst = std::max(worst, std::abs(quad[i] - strokes[i]));
    EXPECT_LE(worst, 2);

    // 0x00FF00: a pure green core, a 70 % body, a 50 % halo reaching 4 out.
    EXPECT_PIXEL(200, 100, 0, 255, 0, 0);
    EXPECT_PIXEL(200, 98, 0, 217, 0, 2); // body over halo: 0.7 + 0.3 x 0.5
    EXPECT_PIXEL(200, 96, 0, 128, 0, 1); // halo alone
    EXPECT_PIXEL(200, 95, 0, 0, 0, 0);
}

TEST_F(Renderer, GlowOutsideTheAreaIsLeftOutAndOneReachingInIsDrawn) {
    // The halo reaches 4.5 pixels from the line's axis: a dot 3 pixels past
    // an edge still lights the edge's pixels; one 6 pixels past cannot.
    struct Case {
        const char* name;
        PointF at;
        int x, y; // the edge pixel beside it
        bool shows;
    } cases[] = {
        {"left, reaching in", {-3, 100}, 0, 100, true},
        {"top, reaching in", {300, -3}, 300, 0, true},
        {"right, reaching in", {W + 3.0f, 400}, W - 1, 400, true},
        {"bottom, reaching in", {200, H + 3.0f}, 200, H - 1, true},
        {"left, outside", {-6.5f, 100}, 0, 100, false},
        {"bottom, outside", {200, H + 6.0f}, 200, H - 1, false},
    };
    Begin();
    End();
    const size_t none = surface_->renderer->LastFrameStats().primitives;
    for (const Case& c : cases) {
        GlRenderer& r = Begin();
        r.GlowLine(0xffffff, c.at, PointF{c.at.x + 0.5f, c.at.y});
        End();
        EXPECT_EQ(surface_->renderer->LastFrameStats().primitives, none + (c.shows ? 1 : 0))
            << c.name;
        const uint8_t* p = At(c.x, c.y);
        EXPECT_EQ(p[0] + p[1] + p[2] > 0, c.shows) << c.name;
    }
}

TEST_F(Renderer, WhatAnOpaquePictureCoversIsLeftOut) {
    // The opaque red block drawn last covers 100 to 200 both ways. A glow's
    // halo reaches 4.5 pixels from its axis, a blended sprite a pixel past
    // its edges: what reaches past the block's edge must still be drawn.
    const RectF block{100, 100, 200, 200};
    struct Case {
        const char* name;
        bool glow;
        PointF at;    // a glow dot
        RectF sprite; // else a green sprite
        bool after;   // drawn after the block
        int x, y;     // a pixel it lights when it shows: outside the block, unless after it
        bool shows;
    } cases[] = {
        {"glow under it", true, {150, 150}, {}, false, 0, 0, false},
        {"glow reaching past its top", true, {150, 103}, {}, false, 150, 99, true},
        {"glow just inside its top", true, {150, 106}, {}, false, 0, 0, false},
        {"glow over it", true, {150, 150}, {}, true, 150, 150, true},
        {"blended sprite under it",
         false,
         {},
         {120.5f, 120.5f, 130.5f, 130.5f},
         false,
         0,
         0,
         false},
        {"blended sprite across its left edge",
         false,
         {},
         {95.5f, 120.5f, 105.5f, 130.5f},
         false,
         97,
         125,
         true},
        {"opaque sprite under it", false, {}, {120, 120, 130, 130}, false, 0, 0, false},
    };
    Begin();
    End();
    const size_t none = surface_->renderer->LastFrameStats().primitives;
    for (const Case& c : cases) {
        GlRenderer& r = Begin();
        auto item = [&] {
            if (c.glow)
                r.GlowLine(0xffffff, c.at, PointF{c.at.x + 0.5f, c.at.y});
            else
                r.DrawBitmap(BitmapId::SpriteSheet, c.sprite, RectF{2, 0, 4, 2});
        };
        if (!c.after)
            item();
        r.DrawBitmap(BitmapId::SpriteSheet, block, RectF{0, 0, 2, 2});
        if (c.after)
            item();
        End();
        EXPECT_EQ(surface_->renderer->LastFrameStats().primitives, none + (c.shows ? 2 : 1))
            << c.name;
        if (c.shows) {
            const uint8_t* p = At(c.x, c.y);
            EXPECT_GT(p[0] + p[1] + p[2], c.after ? 255 : 0) << c.name;
        }
        if (!c.after)
            EXPECT_PIXEL(150, 150, 255, 0, 0, 0);
    }
}

TEST_F(Renderer, RedrawAtAnotherSizeDrawsWhatWasLeftOut) {
    // Left out under the block at full size, the glow's halo reaches past it
    // once the area is half as tall but as wide (its halo's width follows
    // the width): a redraw there must draw it, as a new frame would.
    const PlayArea half{0, 0, W, H / 2};
    auto scene = [](GlRenderer& r) {
        r.GlowLine(0xffffff, PointF{150, 106}, PointF{150.5f, 106});
        r.DrawBitmap(BitmapId::SpriteSheet, RectF{120.5f, 120.5f, 130.5f, 130.5f},
                     RectF{2, 0, 4, 2});
        r.DrawBitmap(BitmapId::SpriteSheet, RectF{100, 100, 200, 200}, RectF{0, 0, 2, 2});
    };
    Surface& s = *surface_;
    scene(Begin());
    End();
    s.renderer->Redraw(half, W, H);
    std::vector<uint8_t> redrawn;
    s.context->ReadPixels(redrawn);
    s.renderer->BeginDraw(half, W, H);
    s.renderer->Clear(ColorF{0, 0, 0, 1});
    scene(*s.renderer);
    End();
    EXPECT_GT(At(150, 49)[0], 0) << "the halo above the block";
    EXPECT_TRUE(redrawn == s.pixels);
}

TEST_F(Renderer, DarkGlowHasABrightSaturatedHalo) {
    // 0x202040 five times over is (0.63, 0.63, 1.0), drawn at half opacity.
    GlRenderer& r = Begin();
    r.GlowLine(0x202040, PointF{100, 100}, PointF{300, 100});
    // The brush is left opaque with the line's own colour.
    r.DrawLine(PointF{100, 200}, PointF{300, 200}, 4);
    End();
    EXPECT_PIXEL(200, 96, 80, 80, 128, 1);
    EXPECT_PIXEL(200, 100, 0x20, 0x20, 0x40, 1);
    EXPECT_PIXEL(200, 200, 0x20, 0x20, 0x40, 0);
}

TEST_F(Renderer, EllipseCoversItsArea) {
    GlRenderer& r = Begin();
    r.SetColor(ColorF{1, 1, 1, 1});
    r.FillEllipse(PointF{300.5f, 300.25f}, 50, 20);
    r.SetColor(ColorF{0, 0, 1, 0.5f});
    r.FillEllipse(PointF{100, 600}, 10, 10);
    End();
    EXPECT_NEAR(surface_->Total(0), 3.14159265 * 50 * 20, 3);
    EXPECT_NEAR(surface_->Total(2), 3.14159265 * 50 * 20 + 0.5 * 3.14159265 * 100, 3);
    EXPECT_PIXEL(300, 300, 255, 255, 255, 0);
    EXPECT_PIXEL(349, 300, 255, 255, 255, 1);
    EXPECT_PIXEL(352, 300, 0, 0, 0, 0);
    EXPECT_PIXEL(300, 321, 0, 0, 0, 0);
    EXPECT_PIXEL(100, 600, 0, 0, 128, 1);
}

TEST_F(Renderer, KeepsCallOrderAcrossBatches) {
    // Each kind and texture change starts a new batch; the layering is the
    // order of the calls all the same.
    GlRenderer& r = Begin();
    const RectF spot{190, 190, 210, 210};
    // Reaching past the opaque sprite, so that it is not left out below it.
    r.DrawBitmap(BitmapId::Background, RectF{188, 188, 210, 210}, RectF{0, 0, 1, 1});
    r.SetColor(ColorF{1, 0, 0, 1});
    r.FillEllipse(PointF{200, 200}, 15, 15);
    r.DrawBitmap(BitmapId::SpriteSheet, spot, RectF{2, 0, 4, 2});
    r.GlowLine(0xFFFFFF, PointF{195, 200}, PointF{205, 200});
    r.DrawBitmap(BitmapId::Background, RectF{199, 199, 201, 201}, RectF{0, 0, 1, 1});
    End();
    EXPECT_EQ(surface_->renderer->LastFrameStats().batches, 6u) << "clear, then one run per call";
    EXPECT_PIXEL(192, 192, 0, 255, 0, 0); // sprite over ellipse over background
    EXPECT_PIXEL(196, 200, 255, 255, 255, 0);
    EXPECT_PIXEL(200, 200, 0, 0, 255, 0);
    EXPECT_PIXEL(185, 200, 255, 0, 0, 0); // the ellipse outside the sprite
}

TEST_F(Renderer, EverySpriteOfALongBatchIsDrawnOnce) {
    // One batch of more primitives than a draw call takes: each piece must
    // draw its own sprites, none twice and none left out. Red and green
    // take turns, so a piece drawn from the wrong primitives shows.
    GlRenderer& r = Begin();
    constexpr int Columns = 24, Rows = 24;
    for (int i = 0; i < Columns * Rows; ++i) {
        const float x = 4.0f + 24.0f * static_cast<float>(i % Columns);
        const float y = 4.0f + 28.0f * static_cast<float>(i / Columns);
        const float block = static_cast<float>(i % 2) * 2;
        r.DrawBitmap(BitmapId::SpriteSheet, RectF{x, y, x + 6, y + 6},
                     RectF{block, 0, block + 2, 2});
    }
    End();
    EXPECT_EQ(surface_->renderer->LastFrameStats().batches, 2u) << "the clear and one batch";
    for (int i = 0; i < Columns * Rows; ++i) {
        const int x = 7 + 24 * (i % Columns), y = 7 + 28 * (i / Columns);
        SCOPED_TRACE("sprite " + std::to_string(i));
        EXPECT_PIXEL(x, y, i % 2 ? 0 : 255, i % 2 ? 255 : 0, 0, 0);
        EXPECT_PIXEL(x + 12, y, 0, 0, 0, 0);
    }
}

TEST_F(Renderer, PictureCutByAnEdgeShowsTheRestWhereItWas) {
    // A picture over each edge of the area, and the same picture moved
    // whole pixels inwards: where the first shows, it shows the same texels.
    struct Case {
        const char* name;
        float x, y, dx, dy; // where it is cut; the move inwards
    } cases[] = {
        {"left", -70.25f, 300.5f, 200, 0},
        {"top", 250.75f, -40.5f, 0, 100},
        {"right", 530.5f, 200.25f, -200, 0},
        {"bottom", 100.25f, 680.75f, 0, -200},
    };
    ASSERT_TRUE(surface_->renderer->CreateBitmap(BitmapId::Background, PartlyClearPicture(false)));
    for (const Case& c : cases) {
        std::vector<uint8_t> images[2];
        for (int i = 0; i < 2; ++i) {
            const float x = c.x + (i ? c.dx : 0), y = c.y + (i ? c.dy : 0);
            Begin().DrawBitmap(BitmapId::Background, RectF{x, y, x + 150, y + 90},
                               RectF{0, 0, 150, 90});
            End();
            images[i] = surface_->pixels;
        }
        int worst = 0, shown = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int mx = x + static_cast<int>(c.dx), my = y + static_cast<int>(c.dy);
                if (mx < 0 || mx >= W || my < 0 || my >= H)
                    continue;
                const uint8_t* a = &images[0][(static_cast<size_t>(y) * W + x) * 4];
                const uint8_t* b = &images[1][(static_cast<size_t>(my) * W + mx) * 4];
                shown += a[0] + a[1] + a[2] != 0;
                for (int k = 0; k < 3; ++k)
                    worst = std::max(worst, std::abs(a[k] - b[k]));
            }
        EXPECT_LE(worst, 1) << c.name;
        EXPECT_GT(shown, 1000) << c.name;
    }
    // The fixture's background again, for the tests after this one.
    ASSERT_TRUE(surface_->renderer->CreateBitmap(BitmapId::Background, BluePixel()));
}

// Text: the pixels of one colour channel form the ink; its box says where
// the text went.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Ink FindInk(const Surface& s, int x0, int y0, int x1, int y1) {
    Ink ink;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (s.At(x, y)[0] > 64) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

TEST_F(Renderer, TextIsDrawnInTheBrushColourFromTheLayoutTop) {
    GlRenderer& r = Begin();
    r.SetColor(MakeColorF(0xFFFF00));
    r.SetTextAlignment(TextAlignment::Center);
    r.DrawText("GAME CLEAR\nOVER ALL", RectF{0, 280, 600, 300});
    r.SetTextAlignment(TextAlignment::Leading);
    r.SetColor(MakeColorF(0xFF00FF));
    r.DrawText("全滅した！", RectF{20, 40, 600, 60});
    End();

    const Ink centred = FindInk(*surface_, 0, 250, W, H);
    ASSERT_GE(centred.right, 0) << "no text drawn";
    EXPECT_NEAR(centred.left, W - 1 - centred.right, 4) << "centred across 600 pixels";
    EXPECT_GE(centred.top, 280);
    EXPECT_LT(centred.top, 310) << "capitals start below the line's ascent";
    EXPECT_GT(centred.bottom, 300 + 56) << "two lines, not clipped to the layout";
    int brightest = 0;
    for (int y = centred.top; y <= centred.bottom; ++y)
        for (int x = centred.left; x <= centred.right; ++x) {
            const uint8_t* p = At(x, y);
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[2], 0);
            brightest = std::max<int>(brightest, p[0]);
        }
    EXPECT_EQ(brightest, 255);

    const Ink leading = FindInk(*surface_, 0, 0, W, 200);
    EXPECT_GE(leading.left, 20);
    EXPECT_LT(leading.left, 30);
    EXPECT_GT(leading.right - leading.left, 4 * 56) << "five wide glyphs";
    EXPECT_EQ(At(leading.left + 28, leading.top + 28)[1], 0) << "magenta, not the earlier yellow";
}

TEST(RendererDensity, ScalesGameCoordinatesToTheDrawable) {
    Surface s(W * 2, H * 2);
    ASSERT_TRUE(s.renderer);
    GlRenderer& r = s.Begin();
    r.SetColor(ColorF{1, 1, 1, 1});
    r.DrawLine(PointF{100, 100}, PointF{200, 100}, 2);
    r.DrawBitmap(BitmapId::SpriteSheet, RectF{300, 300, 302, 302}, RectF{0, 0, 2, 2});
    s.End();
    EXPECT_NEAR(s.Total(1), 2 * 100 * 2 * 2 + 3.14159265 * 2 * 2, 2);
    EXPECT_EQ(s.At(300, 198)[1], 255);
    EXPECT_EQ(s.At(300, 202)[1], 0);
    EXPECT_EQ(s.At(601, 601)[0], 255);
    EXPECT_EQ(s.At(604, 604)[0], 0);
}

// Pictures are given in RGBA and drawn into a blue-first colour buffer:
// every texel of a large picture keeps its channels, the caller's bytes are
// left as they were, and a renderer made anew on a new context (a lost
// device) from the same bytes draws the same.
TEST(RendererUpload, EveryTexelKeepsItsChannelsAcrossADeviceLoss) {
    constexpr int PicW = 700, PicH = 200;
    ImageFrame picture;
    picture.width = PicW, picture.height = PicH;
    for (int y = 0; y < PicH; ++y)
        for (int x = 0; x < PicW; ++x)
            picture.pixels.insert(picture.pixels.end(),
                                  {uint8_t(x), uint8_t(y), uint8_t(x * 3 + y * 7), 255});
    const std::vector<uint8_t> given = picture.pixels;
    for (int life = 0; life < 2; ++life) {
        Surface s(W, H);
        ASSERT_TRUE(s.renderer);
        ASSERT_TRUE(s.renderer->CreateBitmap(BitmapId::Background, picture));
        EXPECT_TRUE(picture.pixels == given) << "the caller's bytes stay as given";
        s.Begin().DrawBitmap(BitmapId::Background, RectF{0, 0, 600, PicH}, RectF{0, 0, 600, PicH});
        s.End();
        int wrong = 0;
        for (int y = 0; y < PicH; ++y)
            for (int x = 0; x < 600; ++x)
                wrong += !std::equal(s.At(x, y), s.At(x, y) + 3, &given[(y * PicW + x) * 4]);
        EXPECT_EQ(wrong, 0) << "pixels not their texel's colour, life " << life;
    }
}

// A picture drawn over most of an opaque one of the same texture that covers
// the play area is drawn in one pass, as the two draws would draw it: drawn
// apart (a line off the play area between them), the pixels are the same
// to a rounding, and an upper edge inside the area is antialiased as
// before. Only then: an upper picture over less of the area is drawn by
// itself, and so is one over a clear lower picture, which shows what lies
// below it.
TEST(RendererLayers, OnePassOfTwoCoveringPicturesDrawsWhatTheTwoDrawsWould) {
    Surface s(W, H);
    ASSERT_TRUE(s.renderer);
    // Rows 0-1 opaque, one colour left and another right; rows 2-3 clear on
    // the left, half covering on the right; rows 4-5 clear.
    ImageFrame layers;
    layers.width = 4, layers.height = 6;
    using Texel = std::array<uint8_t, 4>;
    const Texel left{40, 80, 120, 255}, right{60, 100, 140, 255}, clear{0, 0, 0, 0},
        half{100, 50, 0, 128};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) {
            const Texel& t = y < 2 ? (x < 2 ? left : right) : x < 2 || y > 3 ? clear : half;
            layers.pixels.insert(layers.pixels.end(), t.begin(), t.end());
        }
    ASSERT_TRUE(s.renderer->CreateBitmap(BitmapId::Background, layers));
    // The upper picture lies 50 pixels further left: its half covering
    // texels start at x = 425 rather than 475.
    const RectF lower{0, 0, 4, 2}, upper{0, 2, 4, 4}, none{0, 4, 4, 6};
    const RectF beyond{-400, -400, 1000, 1120}, shifted{-450, -400, 950, 1120};
    struct Case {
        const char* name;
        RectF lowerSrc, upperDst;
        bool apart;
        // A picture is one part here, a clear one none; the first sprite is
        // left out under an opaque lower picture drawn by itself.
        size_t primitives;
    } cases[] = {
        {"one pass", lower, shifted, false, 3},
        {"drawn apart", lower, shifted, true, 4},
        {"upper's top edge in the area", lower, RectF{-450, 100.25f, 950, 1120}, false, 3},
        {"upper inside the area", lower, RectF{100, 100, 500, 600}, false, 3},
        {"clear lower picture", none, shifted, false, 3},
    };
    std::vector<uint8_t> onePass;
    auto At = [&](int x, int y) { return s.At(x, y); };
    for (const Case& c : cases) {
        GlRenderer& r = s.Begin();
        r.DrawBitmap(BitmapId::SpriteSheet, RectF{40, 350, 60, 370}, RectF{0, 0, 2, 2});
        r.DrawBitmap(BitmapId::Background, beyond, c.lowerSrc);
        if (c.apart) {
            r.SetColor(ColorF{1, 1, 1, 1});
            r.DrawLine(PointF{-50, -50}, PointF{-40, -50}, 1);
        }
        r.DrawBitmap(BitmapId::Background, c.upperDst, upper);
        r.DrawBitmap(BitmapId::SpriteSheet, RectF{10, 10, 12, 12}, RectF{0, 0, 2, 2});
        s.End();
        EXPECT_EQ(s.renderer->LastFrameStats().primitives, c.primitives) << c.name;
        EXPECT_PIXEL(11, 11, 255, 0, 0, 0);
        const int covered = c.upperDst.left < 0 ? 560 : 480;
        if (c.lowerSrc.top == none.top) {
            EXPECT_PIXEL(50, 360, 255, 0, 0, 0);
            EXPECT_PIXEL(covered, 360, 100, 50, 0, 1);
        } else {
            EXPECT_PIXEL(50, 360, 40, 80, 120, 0);
            // 100 + (1 - 128 / 255) * 60, and so on.
            EXPECT_PIXEL(covered, 360, 130, 100, 70, 1);
        }
        if (c.upperDst.left > 0)
            EXPECT_PIXEL(550, 360, 60, 100, 140, 0);
        if (c.upperDst.top > 0) {
            EXPECT_PIXEL(560, 99, 60, 100, 140, 0);
            // Three quarters covered: 0.75 * 100 + (1 - 0.75 * 128 / 255) * 60, ...
            if (c.upperDst.left < 0)
                EXPECT_PIXEL(560, 100, 112, 100, 87, 1);
        }
        if (&c == &cases[0])
            onePass = s.pixels;
        else if (c.apart) {
            int worst = 0;
            for (size_t i = 0; i < onePass.size(); ++i)
                worst = std::max(worst, std::abs(onePass[i] - s.pixels[i]));
            EXPECT_LE(worst, 1) << c.name;
        }
    }
}

// On a software rasteriser a one-pass backdrop drawn one texel a pixel
// across is composited by the CPU and copied in. It draws what the shader
// draws, to a rounding, wherever the play area lies in the drawable and
// wherever the pictures' edges fall (a lower one short of the top over the
// clear colour), and scaled (there a sample on a texel's edge may round
// either way across and down, so by two at most); a new picture is
// composited from its own texels, not the last one's. Both draw what the
// two pictures drawn apart, in two passes, draw, to a rounding.
TEST(RendererBackdrop, CompositedOnTheCpuDrawsWhatTheShaderDraws) {
    // Rows 0-31 opaque, 32-63 the upper layer: clear, half and whole
    // covering texels in stripes, every colour changing from row to row so
    // that the vertical weights show.
    auto picture = [](int seed) {
        ImageFrame f;
        f.width = 640, f.height = 64;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const int alpha = y < 32 ? 255 : (x / 7 + y) % 3 == 0 ? 0 : (x / 7) % 2 ? 255 : 96;
                auto c = [&](int v) { return uint8_t((v & 255) * alpha / 255); };
                f.pixels.insert(f.pixels.end(), {c(x + y * 37 + seed), c(x * 3 - y * 11),
                                                 c(y * 53 + seed * 5), uint8_t(alpha)});
            }
        return f;
    };
    const RectF lower{0, 0, 600, 32}, upper{20, 32, 620, 64};
    const RectF lowerDst{0, -500.37f, 600, 1036.6f}, shortDst{0, 3.4f, 600, 1539.4f};
    struct Case {
        const char* name;
        RectF lowerDst, upperDst;
        int drawableWidth, drawableHeight;
        PlayArea area;
        int worst; // the most a channel may differ from the shader's
    } cases[] = {
        {"scrolling layers", lowerDst, RectF{0, -300.81f, 600, 1200.2f}, W, H, {0, 0, W, H}, 1},
        {"upper's top edge inside", lowerDst, RectF{0, 100.3f, 600, 1500}, W, H, {0, 0, W, H}, 1},
        {"upper's bottom edge inside",
         lowerDst,
         RectF{0, -900, 600, 600.6f},
         W,
         H,
         {0, 0, W, H},
         1},
        {"lower short of the top",
         shortDst,
         RectF{0, -300.81f, 600, 1200.2f},
         W,
         H,
         {0, 0, W, H},
         1},
        {"both tops inside", shortDst, RectF{0, 1.8f, 600, 1500}, W, H, {0, 0, W, H}, 1},
        {"between bars", lowerDst, RectF{0, -300.81f, 600, 1200.2f}, 800, 760, {120, 25, W, H}, 1},
        {"scaled", lowerDst, RectF{0, -300.81f, 600, 1200.2f}, 900, 1080, {0, 0, 900, 1080}, 2},
        {"scaled, upper's top edge inside",
         lowerDst,
         RectF{0, 100.3f, 600, 1500},
         1920,
         1080,
         {510, 0, 900, 1080},
         2},
        {"scaled, lower short of the top",
         shortDst,
         RectF{0, -300.81f, 600, 1200.2f},
         900,
         1080,
         {0, 0, 900, 1080},
         2},
    };
    for (const Case& c : cases) {
        Surface s(c.drawableWidth, c.drawableHeight);
        ASSERT_TRUE(s.renderer);
        // The shader's one pass, the CPU's, the two pictures drawn apart.
        std::vector<uint8_t> drawn[3];
        for (int seed : {0, 1}) {
            ASSERT_TRUE(s.renderer->CreateBitmap(BitmapId::Background, picture(seed)));
            for (int k : {0, 1, 2}) {
                s.renderer->SetCpuBackdrop(k == 1);
                s.context->Bind();
                s.renderer->BeginDraw(c.area, c.drawableWidth, c.drawableHeight);
                s.renderer->Clear(ColorF{1, 0, 1, 1});
                s.renderer->DrawBitmap(BitmapId::Background, c.lowerDst, lower);
                if (k == 2)
                    s.renderer->DrawLine(PointF{-50, -50}, PointF{-40, -50}, 1);
                s.renderer->DrawBitmap(BitmapId::Background, c.upperDst, upper);
                s.renderer->DrawBitmap(BitmapId::SpriteSheet, RectF{10, 10, 12, 12},
                                       RectF{0, 0, 2, 2});
                s.End();
                EXPECT_EQ(s.renderer->LastFrameStats().cpuBackdrop, k == 1) << c.name;
                drawn[k] = s.pixels;
            }
            for (int k : {1, 2}) {
                int worst = 0, off = 0;
                for (size_t i = 0; i < drawn[0].size(); ++i) {
                    const int d = std::abs(drawn[0][i] - drawn[k][i]);
                    worst = std::max(worst, d);
                    off += d > 0;
                }
                const char* against = k == 1 ? "the CPU's" : "drawn apart";
                EXPECT_LE(worst, c.worst) << c.name << ", picture " << seed << ", " << against;
                EXPECT_LT(off, static_cast<int>(drawn[0].size() / 100))
                    << c.name << ", picture " << seed << ", " << against;
            }
            // The bars stay black and the sprite lies over the backdrop.
            const int left = c.area.x, top = c.area.y;
            const int sprite = 11 * c.area.width / W;
            EXPECT_EQ(s.At(left + sprite, top + sprite)[0], 255) << c.name;
            if (left > 0) {
                EXPECT_EQ(s.At(left - 1, top + 300)[0] + s.At(left - 1, top + 300)[2], 0) << c.name;
            }
        }
    }
}

// The texels of a tall picture are read back over its first frames, the
// shader drawing those, so that no one frame waits for all of them.
TEST(RendererBackdrop, TallPictureIsReadOverItsFirstFrames) {
    Surface s(W, H);
    ASSERT_TRUE(s.renderer);
    ImageFrame tall;
    tall.width = 600, tall.height = 1400;
    for (int y = 0; y < tall.height; ++y)
        for (int x = 0; x < tall.width; ++x)
            tall.pixels.insert(tall.pixels.end(),
                               {uint8_t(x + y), uint8_t(y / 3), uint8_t(x ^ y), 255});
    ASSERT_TRUE(s.renderer->CreateBitmap(BitmapId::Background, tall));
    std::vector<bool> composited;
    std::vector<std::vector<uint8_t>> drawn;
    for (int frame = 0; frame < 4; ++frame) {
        s.Begin().DrawBitmap(BitmapId::Background, RectF{0, -20.5f, 600, 729.5f},
                             RectF{0, 0, 600, 700});
        s.renderer->DrawBitmap(BitmapId::Background, RectF{0, -30.25f, 600, 719.75f},
                               RectF{0, 700, 600, 1400});
        s.End();
        composited.push_back(s.renderer->LastFrameStats().cpuBackdrop);
        drawn.push_back(s.pixels);
    }
    EXPECT_EQ(composited, (std::vector<bool>{false, false, true, true}));
    int worst = 0;
    for (size_t i = 0; i < drawn[0].size(); ++i)
        worst = std::max(worst, std::abs(drawn[0][i] - drawn[3][i]));
    EXPECT_LE(worst, 1) << "the shader's frame against the composited one";
}

// A 640 x 64 picture for the composite alone: rows 0-31 opaque, the upper
// layer's rows 32-63 of the given alpha, colours changing along both.
template <typename Alpha>
PictureRegion LayeredPicture(Alpha upperAlpha) {
    PictureRegion region;
    region.pictureWidth = 640, region.pictureHeight = 64;
    region.width = 640, region.height = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 640; ++x) {
            const int alpha = y < 32 ? 255 : upperAlpha(x, y);
            auto c = [&](int v) { return uint8_t((v & 255) * alpha / 255); };
            region.bgra.insert(region.bgra.end(),
                               {c(x + y * 5), c(x * 3 - y * 7), c(y * 9 + x), uint8_t(alpha)});
        }
    return region;
}

// A row's last pixels, past its last group of four, are composited one at a
// time: the same as the groups make them.
TEST(RendererBackdrop, ARowsLastPixelsAreCompositedAsTheRest) {
    const PictureRegion region = LayeredPicture([](int x, int y) { return (x * 7 + y) % 256; });
    for (bool edged : {false, true}) {
        std::vector<uint8_t> rows[2];
        for (int k = 0; k < 2; ++k) {
            const float w = 603.0f + k; // 603: three pixels alone; 604: none
            // Rows above the upper picture, one it covers in part, and below.
            const RectF dst{0, -10.5f, w, 700.25f}, upperDst{0, 10.3f, w, 700.25f};
            const LayeredRecord layers{dst, RectF{0, 0, w, 32}, upperDst, RectF{0, 32, w, 64}};
            const BackdropArea area{static_cast<int>(w), 20, 1, 1, true};
            rows[k].assign(static_cast<size_t>(area.width) * 20 * 4, 0);
            ASSERT_TRUE(CompositeBackdrop(region, layers, area, edged, rows[k].data()));
        }
        for (int y = 0; y < 20; ++y)
            for (int x = 596; x < 603; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(rows[0][(y * 603 + x) * 4 + c], rows[1][(y * 604 + x) * 4 + c])
                        << "pixel " << x << ", row " << y << (edged ? ", edged" : "");
    }
}

// The vector loops composite what the plain one does, byte for byte: over
// runs where the upper picture is clear in both its rows or in one, opaque,
// or anything between, and with a last group too short for the widest loop.
TEST(RendererBackdrop, EveryVectorWidthCompositesAsThePlainLoop) {
    // Upper rows in runs of 12: clear, clear on odd rows only, opaque, and
    // every alpha.
    const PictureRegion region = LayeredPicture([](int x, int y) {
        const int run = (x / 12) % 4;
        return run == 0   ? 0
               : run == 1 ? (y % 2 ? 0 : 200)
               : run == 2 ? 255
                          : (x * 29 + y * 7) % 256;
    });
    const BackdropVectors widths[] = {BackdropVectors::Widest, BackdropVectors::Sse2,
                                      BackdropVectors::None};
    for (const float w : {600.0f, 613.0f}) {
        const RectF dst{0, -10.5f, w, 700.25f}, upperDst{0, -3.7f, w, 701.9f};
        const LayeredRecord layers{dst, RectF{0, 0, w, 32}, upperDst, RectF{0, 32, w, 64}};
        const BackdropArea area{static_cast<int>(w), 40, 1, 1, false};
        std::vector<uint8_t> rows[3];
        for (int k = 0; k < 3; ++k) {
            rows[k].assign(static_cast<size_t>(area.width) * area.height * 4, 0);
            ASSERT_TRUE(CompositeBackdrop(region, layers, area, false, rows[k].data(), widths[k]));
        }
        for (int k = 0; k < 2; ++k)
            for (size_t i = 0; i < rows[2].size(); ++i)
                ASSERT_EQ(rows[k][i], rows[2][i])
                    << "width " << w << ", vectors " << k << ", pixel " << i / 4 % area.width
                    << ", row " << i / 4 / area.width << ", channel " << i % 4;
    }
}

// Scaled, the rows kept from frame to frame give what a composite made
// afresh gives, as the layers scroll, after the texels change and at another
// size.
TEST(RendererBackdrop, KeptScaledRowsCompositeAsFreshOnes) {
    PictureRegion region = LayeredPicture([](int x, int y) { return (x * 13 + y * 5) % 256; });
    BackdropCompositor compositor;
    struct Step {
        float scroll;
        int width, height;
        bool newTexels;
    } steps[] = {{0.0f, 900, 60, false},
                 {0.7f, 900, 60, false},
                 {3.2f, 900, 60, false},
                 {3.2f, 900, 60, true},
                 {5.9f, 1200, 80, false}};
    for (const Step& step : steps) {
        if (step.newTexels) {
            for (uint8_t& v : region.bgra)
                v = static_cast<uint8_t>(v / 2);
            ++region.version;
        }
        const float scale = step.width / 600.0f;
        const RectF dst{0, -10.5f + step.scroll, 600, 700.25f + step.scroll};
        const RectF upperDst{0, -3.7f + 2 * step.scroll, 600, 701.9f + 2 * step.scroll};
        const LayeredRecord layers{dst, RectF{0, 0, 600, 32}, upperDst, RectF{20, 32, 620, 64}};
        const BackdropArea area{step.width, step.height, scale, scale, false};
        std::vector<uint8_t> kept(static_cast<size_t>(step.width) * step.height * 4),
            fresh(kept.size());
        ASSERT_TRUE(compositor.Composite(region, layers, area, true, kept.data()));
        ASSERT_TRUE(CompositeBackdrop(region, layers, area, true, fresh.data()));
        ASSERT_EQ(kept, fresh) << "scroll " << step.scroll << ", width " << step.width;
    }
}

// Where the kept texels lack any a sample reads, or the upper picture's
// left edge lies inside the area, the composite is refused and nothing is
// written.
TEST(RendererBackdrop, CompositeRefusesWhatItCannotDrawExactly) {
    PictureRegion region;
    region.pictureWidth = 640, region.pictureHeight = 64;
    region.left = 0, region.top = 0, region.width = 640, region.height = 40;
    region.bgra.assign(size_t{640} * 40 * 4, 200);
    const RectF dst{0, -10.5f, 600, 730.25f};
    const LayeredRecord fits{dst, RectF{0, 0, 600, 32}, dst, RectF{0, 2, 600, 34}};
    const LayeredRecord beyond{dst, RectF{0, 0, 600, 32}, dst, RectF{0, 32, 600, 64}};
    const LayeredRecord narrow{dst, RectF{0, 0, 600, 32}, RectF{100.5f, -10.5f, 600, 730.25f},
                               RectF{0, 2, 500, 34}};
    std::vector<uint8_t> out(size_t{W} * H * 4, 7);
    const BackdropArea area{W, H, 1, 1, false};
    EXPECT_TRUE(CompositeBackdrop(region, fits, area, false, out.data()));
    EXPECT_EQ(out[0], 243) << "200 + (255 - 200) * 200 / 255";
    std::fill(out.begin(), out.end(), 7);
    for (const LayeredRecord* layers : {&beyond, &narrow}) {
        EXPECT_FALSE(CompositeBackdrop(region, *layers, area, layers == &narrow, out.data()));
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t v) { return v == 7; }));
    }
}

// Every kind of the table has a program; a kind outside it is refused by
// name rather than drawn with another kind's shaders.
TEST(RendererKinds, EveryKindBuildsAndNoOtherDoes) {
    std::string error;
    auto context = OffscreenContext::Create(8, 8, error);
    ASSERT_TRUE(context) << error;
    for (size_t k = 0; k < PrimitiveKindCount; ++k) {
        GlProgram program;
        EXPECT_TRUE(BuildProgram(static_cast<PrimitiveKind>(k), program, error)) << k << error;
        EXPECT_NE(program.id, 0u);
        glDeleteProgram(program.id);
    }
    GlProgram program;
    error.clear();
    EXPECT_FALSE(BuildProgram(static_cast<PrimitiveKind>(PrimitiveKindCount), program, error));
    EXPECT_EQ(error, "no shaders for primitive kind " + std::to_string(PrimitiveKindCount));
    EXPECT_EQ(program.id, 0u);
}

} // namespace

#include <filesystem>

#include "platform/Text.h"

namespace {

// The text face is made once, before any device: after a device loss the new
// renderer draws the same text although the font file has gone away.
TEST(TextFaceOverADeviceLoss, TextDrawsWithTheFontFileRenamedAway) {
    std::string error;
    std::unique_ptr<TextFace> found = TextFace::Open(GameTextPixels, error);
    ASSERT_TRUE(found) << error;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("vx_font_" + std::to_string(reinterpret_cast<uintptr_t>(&found)));
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / "face.ttc", away = folder / "gone.ttc";
    std::filesystem::copy_file(found->File(), copy);
    std::shared_ptr<TextFace> face =
        TextFace::OpenFile(copy.string(), found->Index(), GameTextPixels, error);
    ASSERT_TRUE(face) << error;
    std::filesystem::rename(copy, away);
    std::filesystem::remove(away);

    std::unique_ptr<OffscreenContext> context = OffscreenContext::Create(W, H, error);
    ASSERT_TRUE(context) << error;
    std::vector<uint8_t> before, after;
    for (std::vector<uint8_t>* pixels : {&before, &after}) {
        std::unique_ptr<GlRenderer> renderer = GlRenderer::Create(face, error);
        ASSERT_TRUE(renderer) << error;
        context->Bind();
        renderer->BeginDraw(W, H);
        renderer->Clear(ColorF{0, 0, 0, 1});
        renderer->SetTextAlignment(TextAlignment::Center);
        renderer->SetColor(ColorF{1, 1, 0, 1});
        renderer->DrawText("敵帝国軍戦闘機\nGAME CLEAR", RectF{0, 280, 600, 300});
        renderer->EndDraw();
        context->ReadPixels(*pixels);
    } // the renderer goes with its device, as on a loss
    std::filesystem::remove_all(folder);
    size_t yellow = 0;
    for (size_t i = 0; i < before.size(); i += 4)
        yellow += before[i] > 200 && before[i + 1] > 200 && before[i + 2] < 50;
    EXPECT_GT(yellow, 2000u) << "the text was drawn";
    EXPECT_TRUE(before == after) << "the same text after the loss";
}

} // namespace
