/*
 * Runs the lock pass and then the sight drawing on a world set up by hand, and reads the outcome
 * from the recorded draw calls and sounds. Enemies stand at chosen offsets from a ship at (300,
 * 500). The log keeps calls in the order they were made, so the tests check layering by index as
 * well as by count.
 */
#include <gtest/gtest.h>

#include "game/AssetTable.h"
#include "game/Sections.h"
#include "tests/WorldFixture.h"

namespace {

class LockOnTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        world.PlayerX = 300, world.PlayerY = 500;
    }
    void Sight() {
        RunLockPass(world, log, log);
        DrawSightFrame(world, log);
    }
};

TEST_F(LockOnTest, ZoneEdges) {
    // The edges belong to the zone: 200 right, 210 left, 50 below and 360 above still lock, and
    // half a pixel further does not.
    const struct {
        float dx, dy; // enemy centre from the ship's
        bool locked;
    } cases[] = {
        {200, 0, true},  {200.5f, 0, false}, {-210, 0, true}, {-210.5f, 0, false},
        {0, 50, true},   {0, 50.5f, false},  {0, -360, true}, {0, -360.5f, false},
        {200, 50, true}, {-210, -360, true},
    };
    for (const auto& c : cases) {
        StartGame(false);
        log.Clear();
        // StartGame puts the ship back at its starting place, so its position has to be set again
        // afterwards.
        world.PlayerX = 300, world.PlayerY = 500;
        world.Enemies[20].x = 300 + c.dx;
        world.Enemies[20].y = 500 + c.dy;
        Sight();
        EXPECT_EQ(log.sounds.size(), c.locked ? 1u : 0u) << c.dx << ", " << c.dy;
        // A lock adds a panel, a reticle and a line to the frame, 3 + 1 = 4 calls.
        EXPECT_EQ(log.calls.size(), c.locked ? 4u : 1u) << c.dx << ", " << c.dy;
    }
}

TEST_F(LockOnTest, NothingLockedDrawsTheFrameOnly) {
    Sight();
    ASSERT_EQ(log.calls.size(), 1u);
    const DrawCall& d = log.calls[0];
    EXPECT_EQ(d.src, SightFrameSprite);
    EXPECT_EQ(d.dst, (RectF{100, 150, 500, 450}));
    EXPECT_TRUE(log.sounds.empty());
}

TEST_F(LockOnTest, EachLockedSlotGetsPanelReticleLineAndSound) {
    for (bool second : {false, true}) {
        StartGame(second);
        log.Clear();
        world.PlayerX = 300, world.PlayerY = 500;
        world.Enemies[3].x = 250, world.Enemies[3].y = 300;
        world.Enemies[40].x = 400, world.Enemies[40].y = 420;
        Sight();
        const size_t perLock = second ? 2 : 3;
        // Two locks give 2 * 3 + 1 = 7 calls in the first edition and 2 * 2 + 1 = 5 in the second,
        // which draws no line.
        ASSERT_EQ(log.calls.size(), 2 * perLock + 1) << second;
        for (int k = 0; k < 2; ++k) {
            const EnemySlot& e = world.Enemies[k ? 40 : 3];
            const DrawCall& panel = log.calls[k * perLock];
            const DrawCall& reticle = log.calls[k * perLock + 1];
            EXPECT_EQ(panel.src, LockPanelSprite);
            EXPECT_EQ(panel.dst, (RectF{100, 150, 500, 450}));
            EXPECT_EQ(reticle.src, ReticleSprite);
            EXPECT_EQ(reticle.dst, (RectF{e.x - 35, e.y - 35, e.x + 35, e.y + 35}));
            if (!second) {
                const DrawCall& line = log.calls[k * perLock + 2];
                EXPECT_EQ(line.kind, DrawCall::Glow);
                EXPECT_EQ(line.rgb, 0x00FF00u);
                EXPECT_EQ(line.a.x, 300);
                EXPECT_EQ(line.a.y, 500);
                EXPECT_EQ(line.b.x, e.x);
                EXPECT_EQ(line.b.y, e.y);
            }
        }
        EXPECT_EQ(log.calls.back().src.top, 0); // the frame lies over the panels
        EXPECT_EQ(log.sounds, (std::vector<std::string>{"loc", "loc"}));
        EXPECT_TRUE(log.Of(DrawCall::Glow).empty() == second);
    }
}

} // namespace
