/*
 * Runs RunVolleys on enemies placed by hand and checks the single volley each enemy slot owns:
 * when it is fired, how it falls, when it is parked and how many bolts it draws. One call fires a
 * free volley, draws it, moves it down by 18 and then tests the limit. A volley still in flight
 * keeps its enemy from firing the next.
 */
#include <gtest/gtest.h>

#include "game/Sections.h"
#include "tests/WorldFixture.h"

namespace {

using VolleyTest = WorldTest;

TEST_F(VolleyTest, FiredAt100IsRetiredInItsSixtiethFrameAndFiredAgain) {
    Place(3, 200, 100);
    for (int frame = 1; frame < 60; ++frame) {
        RunVolleys(world, log);
        ASSERT_EQ(world.Volleys[3].state, 1) << frame;
        // Frame 59 leaves it at 100 + 18 * 59 = 1162, still short of the limit.
        ASSERT_EQ(world.Volleys[3].y, 100 + 18 * frame);
    }
    RunVolleys(world, log); // drawn at 1162, moved to 1180, retired
    EXPECT_EQ(world.Volleys[3].state, 0);
    EXPECT_EQ(world.Volleys[3].y, ParkY);
    // Slot 3 draws two bolts per frame, and the frame that retires the volley still draws it.
    EXPECT_EQ(log.Of(DrawCall::Glow).size(), 60u * 2);
    RunVolleys(world, log);
    EXPECT_EQ(world.Volleys[3].state, 1);
    EXPECT_EQ(world.Volleys[3].y, 118);

    // 1150 + 18 = 1168, so the limit itself already counts as out.
    world.Volleys[3].y = 1150; // reaches the limit exactly: retired
    RunVolleys(world, log);
    EXPECT_EQ(world.Volleys[3].state, 0);
    EXPECT_EQ(world.Volleys[3].y, ParkY);
}

TEST_F(VolleyTest, FiresOnlyWhenInPlayAtOrBelow100) {
    const struct {
        float y;
        int state;
        bool fires;
    } cases[] = {{100, 1, true}, {5000, 1, true}, {99.5f, 1, false}, {300, 0, false}};
    for (const auto& c : cases) {
        StartGame(false);
        log.Clear();
        Place(0, 200, c.y, c.state);
        RunVolleys(world, log);
        // No upper limit: fired far below the view, drawn once and retired at once.
        EXPECT_EQ(log.calls.size(), c.fires ? 2u : 0u) << c.y;
    }
}

TEST_F(VolleyTest, BoltsGrowWithTheSlot) {
    const struct {
        int slot;
        size_t bolts;
    } cases[] = {{0, 2}, {8, 2}, {9, 4}, {23, 4}, {24, 8}, {47, 8}};
    // Slots 8 and 9, and 23 and 24, stand on either side of the two steps in bolt count.
    for (const auto& c : cases) {
        StartGame(false);
        log.Clear();
        Place(c.slot, 300, 200);
        RunVolleys(world, log);
        ASSERT_EQ(log.calls.size(), c.bolts) << c.slot;
    }
    // The full bundle of slot 47, in table order.
    const struct {
        float x0, y0, x1, y1;
        uint32_t rgb;
    } bolts[] = {
        {290, 280, 290, 230, 0x0FFFFF}, {310, 280, 310, 230, 0x0FFFFF},
        {280, 270, 280, 220, 0x0FFFFF}, {320, 270, 320, 220, 0x0FFFFF},
        {260, 270, 260, 220, 0xFFF000}, {340, 270, 340, 220, 0xFFF000},
        {230, 250, 230, 200, 0xFFF000}, {370, 250, 370, 200, 0xFFF000},
    };
    // Each bolt is 50 long with its lower end first, and neighbours in the table mirror each other
    // about the enemy's x of 300. The positions are those before the first move of 18.
    for (int b = 0; b < 8; ++b) {
        const DrawCall& d = log.calls[b];
        EXPECT_EQ(d.rgb, bolts[b].rgb) << b;
        EXPECT_EQ(d.a.x, bolts[b].x0) << b;
        EXPECT_EQ(d.a.y, bolts[b].y0) << b;
        EXPECT_EQ(d.b.x, bolts[b].x1) << b;
        EXPECT_EQ(d.b.y, bolts[b].y1) << b;
    }
}

} // namespace
