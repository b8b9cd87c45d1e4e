#include <cmath>

#include <gtest/gtest.h>

#include "game/Sections.h"
#include "tests/WorldFixture.h"

namespace {

class ShipWhipTest : public WorldTest {
protected:
    void SetUp() override { StartGame(true); }

    // A whip long past its emission with only segment k flying, placed so that
    // its next flight step, 30 along one axis, lands at (dx, dy) from the
    // enemy's centre. Flying straight needs the aim along that axis: the
    // segment aims from 11 right and 3 below itself, so a step across lands
    // 3 above the centre and a step down or up 11 left of it.
    void Arm(int slot, int k, float dx = 4, float dy = -3, float stepX = 30, float stepY = 0) {
        Whip& w = world.ShipWhips[slot];
        w.active = 1;
        w.age = 100;
        for (WhipSegment& s : w.segments)
            s = WhipSegment{-1550, ParkY, 2, 0, 0, 0, 0};
        const EnemySlot& e = world.Enemies[slot];
        w.segments[k] = WhipSegment{e.x + dx - stepX, e.y + dy - stepY, 1, 0, 0, 0, 0};
    }
};

TEST_F(ShipWhipTest, NoWhipBeforeStageTime60ThenEveryEnemyInViewAtOnce) {
    Place(5, 200, 300);
    Place(6, 400, -160);
    Place(7, 400, -160.5f);
    world.StageTime = 59;
    RunShipWhips(world, log);
    EXPECT_EQ(world.ShipWhips[5].active, 0);
    EXPECT_TRUE(log.calls.empty());

    world.PlayerX = 250, world.PlayerY = 600;
    world.StageTime = 60;
    RunShipWhips(world, log);
    for (int slot : {5, 6}) {
        const Whip& w = world.ShipWhips[slot];
        EXPECT_EQ(w.active, 1) << slot;
        EXPECT_EQ(w.age, 0u) << slot;
        EXPECT_EQ(w.originX, 250);
        EXPECT_EQ(w.originY, 630);
        EXPECT_EQ(w.segments[0].state, 1);
        EXPECT_EQ(w.segments[1].x, 251); // still waiting at the launch point
        EXPECT_EQ(w.segments[1].y, 631);
    }
    EXPECT_EQ(world.ShipWhips[7].active, 0);
    EXPECT_EQ(world.ShipWhips[0].active, 0); // parked enemies never start one
}

TEST_F(ShipWhipTest, FighterOfSlotOneIsWhippedOnEntry) {
    world.StageTime = 100;
    Frame();
    ASSERT_EQ(world.Enemies[1].state, 1);
    EXPECT_EQ(world.ShipWhips[1].active, 1);
    EXPECT_EQ(world.ShipWhips[1].age, 0u);
    for (int slot : {0, 2, 3, 8})
        EXPECT_EQ(world.ShipWhips[slot].active, 0) << slot;
}

// In the frame the whips lie over the lock panels and under the sight frame.
TEST_F(ShipWhipTest, RunBetweenTheLockPassAndTheSightFrame) {
    Place(3, 300, 300); // in the lock zone of the ship at (300, 520)
    world.StageTime = 600;
    for (int frame = 0; frame < 3; ++frame) { // segments 1 and 2 now draw lines
        log.Clear();
        Frame();
    }
    int panel = -1, firstWhip = -1, lastWhip = -1, sight = -1;
    for (int i = 0; i < static_cast<int>(log.calls.size()); ++i) {
        const DrawCall& c = log.calls[i];
        if (c.kind == DrawCall::Bitmap && c.src.left == 1200)
            (c.src.top == 300 ? panel : sight) = i;
        if (c.kind == DrawCall::Glow && c.rgb == 0x00AA00) {
            if (firstWhip < 0)
                firstWhip = i;
            lastWhip = i;
        }
    }
    ASSERT_GE(panel, 0);
    ASSERT_GE(firstWhip, 0);
    EXPECT_LT(panel, firstWhip);
    EXPECT_LT(lastWhip, sight);
}

TEST_F(ShipWhipTest, OnlySegment18Kills) {
    for (int k : {5, 17, 18, 19}) {
        StartGame(true);
        Place(10, 300, 300);
        Arm(10, k);
        world.StageTime = 500;
        RunShipWhips(world, log);
        const WhipSegment& s = world.ShipWhips[10].segments[k];
        EXPECT_EQ(s.state, 0) << k; // absorbed
        EXPECT_EQ(s.x, 304) << k;
        const bool kill = k == 18;
        EXPECT_EQ(world.Enemies[10].hit, kill ? 1 : 0) << k;
        EXPECT_EQ(world.Explosions[0].life, kill ? 6u : 0u) << k;
        EXPECT_EQ(world.ShipWhips[10].active, kill ? 0 : 1) << k;
        if (kill) {
            EXPECT_EQ(world.ShipWhips[10].age, WhipArmed);
            EXPECT_EQ(world.Explosions[0].x, 300);
            EXPECT_EQ(world.Explosions[0].y, 300);
        }
    }
}

TEST_F(ShipWhipTest, StrikeBoxIsStrict) {
    // Where the segment lands from the enemy's centre, and the step that takes it there.
    const struct {
        float dx, dy, stepX, stepY;
        bool absorbed;
    } cases[] = {
        {-20, -3, 30, 0, false},   {-19.5f, -3, 30, 0, true},  {20, -3, -30, 0, false},
        {19.5f, -3, -30, 0, true}, {-11, -10, 0, 30, false},   {-11, -9.5f, 0, 30, true},
        {-11, 30, 0, -30, false},  {-11, 29.5f, 0, -30, true},
    };
    for (const auto& c : cases) {
        StartGame(true);
        Place(10, 300, 300);
        Arm(10, 18, c.dx, c.dy, c.stepX, c.stepY);
        world.StageTime = 500;
        RunShipWhips(world, log);
        const WhipSegment& s = world.ShipWhips[10].segments[18];
        EXPECT_NEAR(s.x, 300 + c.dx, 1e-4) << c.dx << ", " << c.dy;
        EXPECT_NEAR(s.y, 300 + c.dy, 1e-4) << c.dx << ", " << c.dy;
        EXPECT_EQ(world.Enemies[10].hit > 0, c.absorbed) << c.dx << ", " << c.dy;
    }
}

// The box's edges are rounded as written, x + 10 - 30 and x + 50 - 30, which
// next to these enemy positions is not x - 20 and x + 20.
TEST_F(ShipWhipTest, StrikeBoxEdgesAreRoundedStepByStep) {
    const float justAbove462 = std::nextafter(462.0f, 500.0f);
    const float justAbove502 = std::nextafter(502.0f, 600.0f);
    const struct {
        float enemyX, segmentX;
        bool kills;
    } cases[] = {
        {justAbove462, 482, false}, // (x + 50) - 30 is 482
        {justAbove462, std::nextafter(482.0f, 0.0f), true},
        {justAbove502, 482, false}, // (x + 10) - 30 is 482
        {justAbove502, std::nextafter(482.0f, 500.0f), true},
    };
    for (const auto& c : cases) {
        StartGame(true);
        Place(10, c.enemyX, 300);
        // Segment 18 is not due before age 18, so it waits where it is.
        Whip& w = world.ShipWhips[10];
        w.active = 1;
        w.age = 4;
        w.originX = 300, w.originY = 630; // segment 5 is emitted inside the bounds
        w.segments[18] = WhipSegment{c.segmentX, 300, 1, 0, 0, 0, 0};
        world.StageTime = 500;
        RunShipWhips(world, log);
        ASSERT_EQ(w.segments[18].x, c.segmentX);
        EXPECT_EQ(world.Enemies[10].hit > 0, c.kills) << c.enemyX << ", " << c.segmentX;
    }
}

TEST_F(ShipWhipTest, KilledEnemyBurstsNextFrameUnlessItLeavesFirst) {
    const struct {
        float y; // the enemy's height before the pass that moves it 6 down
        bool bursts;
    } cases[] = {{294, true}, {1157, false}};
    for (const auto& c : cases) {
        StartGame(true);
        log.Clear();
        Place(30, 300, c.y);
        world.StageTime = 11000; // the last phase: straight down by 6
        RunEnemyPass(world, log, log);
        Arm(30, 18);
        RunShipWhips(world, log);
        ASSERT_EQ(world.Enemies[30].hit, 1) << c.y;
        world.StageTime = 11001;
        RunEnemyPass(world, log, log);
        EXPECT_EQ(world.Enemies[30].state, 0) << c.y;
        EXPECT_EQ(world.Explosions[0].life, 6u) << c.y;
        EXPECT_EQ(world.Debris[30][0].state, c.bursts ? 1 : 0) << c.y;
        EXPECT_EQ(log.sounds.size(), c.bursts ? 1u : 0u) << c.y;
    }
}

} // namespace
