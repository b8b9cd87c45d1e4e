#include <gtest/gtest.h>

#include "game/AssetTable.h"
#include "game/Sections.h"
#include "tests/WorldFixture.h"

namespace {

struct ScrollCase {
    float stageTime, farBefore, nearBefore;
    float farDrawn, nearDrawn; // offsets the layers are drawn with
    float farAfter, nearAfter; // offsets left for the next frame, exact
};

// Products in double rounded to float, then a float add; the wrap is tested
// after drawing and drops the excess.
const ScrollCase Cases[] = {
    {0, 0, 0, 0, 0, 0, 0},
    {1000, 10, 20, 12, 24, 12, 24},
    {14299, 0, 0, 28.598f, 57.196f, static_cast<float>(14299 * 0.002),
     static_cast<float>(14299 * 0.004)},
    {1000, 767, 765, 769, 769, 0, 0},
    {500, 767, 766, 768, 768, 0, 0}, // exactly 768 wraps too
    {1, 0.5f, 0.25f, 0.502f, 0.254f, 0.5f + static_cast<float>(0.002),
     0.25f + static_cast<float>(0.004)},
};

TEST_F(WorldTest, BackgroundScrollsWithTheClockAndWraps) {
    for (const ScrollCase& c : Cases) {
        world.StageTime = c.stageTime;
        world.FarScroll = c.farBefore;
        world.NearScroll = c.nearBefore;
        log.Clear();
        RunBackground(world, log);
        ASSERT_EQ(log.calls.size(), 2u);
        const DrawCall& far = log.calls[0];
        const DrawCall& near = log.calls[1];
        EXPECT_EQ(far.bitmap, BitmapId::Background);
        EXPECT_EQ(far.src, FarLayerSource);
        EXPECT_EQ(near.src, NearLayerSource);
        EXPECT_NEAR(far.dst.top, c.farDrawn - 768, 1e-3) << c.stageTime;
        EXPECT_NEAR(far.dst.bottom, c.farDrawn + 768, 1e-3);
        EXPECT_NEAR(near.dst.top, c.nearDrawn - 768, 1e-3);
        EXPECT_EQ(world.FarScroll, c.farAfter) << c.stageTime;
        EXPECT_EQ(world.NearScroll, c.nearAfter) << c.stageTime;
    }
}

TEST_F(WorldTest, ProductIsRoundedBeforeTheAdd) {
    // 0.004 * 3 formed in double rounds differently from the float product.
    world.StageTime = 3;
    world.NearScroll = 100;
    RunBackground(world, log);
    EXPECT_EQ(world.NearScroll, 100 + static_cast<float>(3.0 * 0.004));
}

TEST_F(WorldTest, FirstFrameDrawsBothLayersStillAndBackgroundFirst) {
    Frame();
    ASSERT_GE(log.calls.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const DrawCall& c = log.calls[i];
        EXPECT_EQ(c.kind, DrawCall::Bitmap);
        EXPECT_EQ(c.bitmap, BitmapId::Background);
        EXPECT_EQ(c.dst, (RectF{0, -768, 600, 768}));
    }
    EXPECT_EQ(world.FrameCount, 1);
    EXPECT_EQ(world.StageTime, 1);
}

} // namespace
