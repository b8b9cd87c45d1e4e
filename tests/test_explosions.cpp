/*
 * Spawns explosions and draws them repeatedly to check their six-drawing life, the choice of slot
 * and their place at the end of a frame. Each drawing also ages the explosion, so the number of
 * draw calls, not the clock, decides when it ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/Explosions.h"
#include "tests/WorldFixture.h"

namespace {

TEST_F(WorldTest, ExplosionShowsSixGrowingFadingDrawings) {
    SpawnExplosion(world, 100, 200);
    // Columns are opacity, scale and disc width after each drawing. Scale grows from 0.5 by 3.5 /
    // 6, so the first row has 1.083, and the width is 16 times that, 17.3.
    const float table[6][3] = {{0.517f, 1.08f, 17.3f}, {0.433f, 1.67f, 26.7f},
                               {0.350f, 2.25f, 36.0f}, {0.267f, 2.83f, 45.3f},
                               {0.183f, 3.42f, 54.7f}, {0.100f, 4.00f, 64.0f}};
    for (const auto& row : table) {
        log.Clear();
        DrawExplosions(world, log);
        const std::vector<DrawCall> discs = log.Of(DrawCall::Ellipse);
        ASSERT_EQ(discs.size(), 3u);
        const PointF centres[3] = {{100, 200}, {70, 170}, {130, 170}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(discs[i].a.x, centres[i].x);
            EXPECT_EQ(discs[i].a.y, centres[i].y);
            EXPECT_NEAR(discs[i].color.a, row[0], 0.0005);
            EXPECT_NEAR(discs[i].width, row[2], 0.05);
            EXPECT_EQ(discs[i].b.x, discs[i].b.y);
            EXPECT_EQ(discs[i].color.r, 1.0f);
            EXPECT_EQ(discs[i].color.b, 240 / 255.0f);
        }
        EXPECT_NEAR(world.Explosions[0].scale, row[1], 0.005);
    }
    EXPECT_EQ(world.Explosions[0].life, 0u);
    EXPECT_EQ(world.Explosions[0].scale, 3.99999952f); // six float steps of 3.5 / 6 fall short of 4
    log.Clear();
    DrawExplosions(world, log);
    EXPECT_TRUE(log.calls.empty());
}

// A life of 0 marks a slot as free. With all slots busy the extra spawn must not overwrite one,
// and with 3 and 9 free only 3 is taken.
TEST_F(WorldTest, ExplosionTakesTheLowestFreeSlotAndDropsWhenFull) {
    for (int i = 0; i < ExplosionCount; ++i)
        SpawnExplosion(world, static_cast<float>(i), 0);
    SpawnExplosion(world, 99, 99); // dropped
    for (int i = 0; i < ExplosionCount; ++i)
        EXPECT_EQ(world.Explosions[i].x, static_cast<float>(i));
    world.Explosions[3].life = 0;
    world.Explosions[9].life = 0;
    SpawnExplosion(world, 50, 60);
    EXPECT_EQ(world.Explosions[3].x, 50);
    EXPECT_EQ(world.Explosions[3].life, 6u);
    EXPECT_EQ(world.Explosions[9].life, 0u);
}

TEST_F(WorldTest, ExplosionsAreDrawnAfterTheWholeFrame) {
    SpawnExplosion(world, 300, 300);
    Frame();
    // Guards the indexing from the end of the log below.
    ASSERT_FALSE(log.calls.empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(log.calls[log.calls.size() - 1 - i].kind, DrawCall::Ellipse);
}

} // namespace
