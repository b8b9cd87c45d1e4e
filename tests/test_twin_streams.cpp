/*
 * Runs RunTwinStreams on enemies placed by hand and checks the two mirrored dot streams it fills:
 * which slot a frame takes, when an enemy sprays, how a dot moves and when it is parked. The
 * cursor holds the last slot filled, so a test that sets it to n makes the next spraying call use
 * slot n + 1. A new dot already moves in the call that fires it, so the expected positions include
 * one step of 16.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "game/Sections.h"
#include "tests/WorldFixture.h"

namespace {

using TwinStreamTest = WorldTest;

TEST_F(TwinStreamTest, CursorRunsOneToThirtyFiveAndSlotZeroStaysFree) {
    Place(4, 300, 400);
    for (uint32_t frame = 1; frame <= 35; ++frame) {
        RunTwinStreams(world, log);
        // The cursor drops to 0 in the same call that fills slot 35, so call 36 fills slot 1 and
        // slot 0 is passed over.
        ASSERT_EQ(world.StreamCursor[4], frame == 35 ? 0u : frame);
        ASSERT_EQ(world.TwinStreams[0][4][frame].state, 1) << frame;
    }
    // Slot 1 comes up again after 35 frames and is taken back mid-flight.
    const EnemyShot old = world.TwinStreams[0][4][1];
    // Guards the premise: if slot 1 were free or still at its launch x of 280, the reuse below
    // would prove nothing.
    ASSERT_EQ(old.state, 1);
    ASSERT_NE(old.x, 280);
    // The new x moves the launch points to 80 and 120, so a dot found there can only come from a
    // fresh launch.
    world.Enemies[4].x = 100;
    RunTwinStreams(world, log);
    EXPECT_EQ(world.StreamCursor[4], 1u);
    // Slot n flies at 0.2 * (18 - n) radians, which gives 17 steps of 0.2 for slot 1.
    const float dx = static_cast<float>(std::cos(0.2 * 17) * 16);
    EXPECT_EQ(world.TwinStreams[0][4][1].x, 80 + dx);
    EXPECT_EQ(world.TwinStreams[1][4][1].x, 120 - dx);
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(world.TwinStreams[s][4][0].state, 0);
        EXPECT_EQ(world.TwinStreams[s][4][0].x, ParkX);
    }
}

TEST_F(TwinStreamTest, SpraysOnlyInTheBandAndKeepsTheCursorOutside) {
    struct Case {
        float y;
        int state;
        bool sprays;
    };
    const Case cases[] = {
        {150, 1, true}, {800, 1, true}, {149.5f, 1, false}, {800.5f, 1, false}, {400, 0, false}};
    for (const Case& c : cases) {
        StartGame(false);
        log.Clear();
        world.StreamCursor[12] = 7;
        Place(12, 300, c.y, c.state);
        RunTwinStreams(world, log);
        EXPECT_EQ(world.StreamCursor[12], c.sprays ? 8u : 7u) << c.y;
        EXPECT_EQ(world.TwinStreams[1][12][8].state, c.sprays ? 1 : 0) << c.y;
    }
}

TEST_F(TwinStreamTest, DirectionsAreUnsignedAndStreamBIsTheMirror) {
    Place(9, 300, 400);
    world.StreamCursor[9] = 17; // the next dot goes to slot 18: u = 0, straight right
    RunTwinStreams(world, log);
    EXPECT_EQ(world.TwinStreams[0][9][18].x, 280 + 16);
    EXPECT_EQ(world.TwinStreams[1][9][18].x, 320 - 16);
    EXPECT_EQ(world.TwinStreams[0][9][18].y, 400);

    // Slot 19: u wraps to 4294967295, an angle of some 8.6e8 radians.
    world.StreamCursor[9] = 18;
    RunTwinStreams(world, log);
    // With signed arithmetic the angle would be -0.2 and dy negative; the sign check at the end
    // tells the two apart.
    const double phi = 0.2 * 4294967295.0;
    const float dx = static_cast<float>(std::cos(phi) * 16);
    const float dy = static_cast<float>(std::sin(phi) * 16);
    EXPECT_EQ(world.TwinStreams[0][9][19].x, 280 + dx);
    EXPECT_EQ(world.TwinStreams[1][9][19].x, 320 - dx);
    EXPECT_EQ(world.TwinStreams[0][9][19].y, 400 + dy);
    EXPECT_EQ(world.TwinStreams[1][9][19].y, 400 + dy);
    EXPECT_GT(dy, 0); // about 30 degrees below the +x axis
    EXPECT_GT(dx, 0);
}

TEST_F(TwinStreamTest, ColourBySlotAndRetirementAtTheBox) {
    Place(8, 300, 400);
    Place(9, 300, 400);
    // Slot 10 flies at 0.2 * 8 = 1.6 radians, so y goes from 1160 to about 1176. The new dots take
    // slot 1 and leave this one alone.
    world.TwinStreams[0][8][10] = EnemyShot{300, 1160, 1};
    world.TwinStreams[1][8][10] = EnemyShot{300, 1168, 0}; // free but on the limit: parked
    RunTwinStreams(world, log);
    EXPECT_EQ(world.TwinStreams[1][8][10].y, ParkY);
    const auto glows = log.Of(DrawCall::Glow);
    ASSERT_EQ(glows.size(), 5u); // two new dots per enemy, one old
    EXPECT_EQ(glows[0].rgb, 0xFFF000u);
    EXPECT_EQ(glows[4].rgb, 0x00FFFFu);
    // Slot 10 heads almost straight down and crosses 1168.
    EXPECT_EQ(world.TwinStreams[0][8][10].state, 0);
    EXPECT_EQ(world.TwinStreams[0][8][10].y, ParkY);
}

} // namespace
