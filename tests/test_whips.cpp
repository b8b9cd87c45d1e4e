#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/Sections.h"
#include "game/Whip.h"
#include "tests/WorldFixture.h"

namespace {

// A whip that is easy to follow by hand: it starts at (101, 128), heads left
// (away from a point far to the right) by 1 per steering frame and by 30 in
// flight, and is out left of x 0. Segment k retires at age k + 23.
Whip TestTable[1];
ParkedSet<WhipSegments> TestParked[1]; // as the game's tables have: their runs skip
std::vector<std::pair<int, int>> HookCalls;
void (*HookAction)(Whip&, int, int) = nullptr;

// clang-format off
const WhipParams TestParams{
    [](World&) { return TestTable; },
    [](World&) { return TestParked; },
    0, 0,
    [](const World&, int) { return PointF{100, 97}; },
    nullptr,
    [](const World&, int) { return PointF{1e6f, 131}; },
    [](int) { return 0.0f; },
    1, 1, 30, 30, 0, 1000, -1000, 1000, 0x123456,
    [](World&, Whip& w, int slot, int k) {
        HookCalls.emplace_back(slot, k);
        if (HookAction)
            HookAction(w, slot, k);
    }};
// clang-format on

class WhipRoutine : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        TestTable[0] = world.EnemyWhips[0]; // the start values
        TestParked[0] = {};
        HookCalls.clear();
        HookAction = nullptr;
    }
    void Run(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            log.Clear();
            RunWhips(world, log, TestParams);
        }
    }
    const Whip& w = TestTable[0];
};

TEST_F(WhipRoutine, PaysOutOneSegmentPerFrameSteersThenFlies) {
    Run();
    EXPECT_EQ(w.active, 1);
    EXPECT_EQ(w.age, 0u);
    EXPECT_EQ(w.originX, 100);
    EXPECT_EQ(w.originY, 127);
    EXPECT_EQ(w.segments[0].state, 1);
    EXPECT_NEAR(w.segments[0].x, 100, 1e-4);
    for (int k = 1; k < WhipSegments; ++k) {
        EXPECT_EQ(w.segments[k].state, 0);
        EXPECT_EQ(w.segments[k].x, 101);
        EXPECT_EQ(w.segments[k].y, 128);
    }
    Run(20); // age 20: every segment out, segment 0 at its last steering frame
    EXPECT_NEAR(w.segments[0].x, 80, 1e-3);
    EXPECT_NEAR(w.segments[20].x, 100, 1e-4);
    EXPECT_NEAR(w.segments[0].bend, Pi, 0); // this set does not turn
    Run();
    EXPECT_NEAR(w.segments[0].x, 50, 1e-3);
    EXPECT_NEAR(w.segments[0].vx, -30, 1e-3);
    EXPECT_NEAR(w.segments[1].x, 80, 1e-3); // its 21st and last steering frame
}

TEST_F(WhipRoutine, LinesRunFromSegmentsOneTo18ToTheNextBackToTheLaunchPoint) {
    Run(3); // segments 0, 1, 2 flying
    std::vector<DrawCall> lines = log.Of(DrawCall::Glow);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rgb, 0x123456u);
    EXPECT_EQ(lines[0].a.x, w.segments[1].x);
    EXPECT_EQ(lines[0].b.x, 101); // segment 2 before its own first move
    EXPECT_EQ(lines[0].b.y, 128);
    EXPECT_EQ(lines[1].a.x, w.segments[2].x);
    EXPECT_EQ(lines[1].b.x, 101); // segment 3 still waits at the start
    EXPECT_EQ(lines[1].b.y, 128);
    Run(20);
    EXPECT_EQ(log.Of(DrawCall::Glow).size(), 18u);
}

TEST_F(WhipRoutine, GoesIdleWhenSegment20LeavesAndIsArmedAgain) {
    Run(43); // age 42: segment 19 gone, segment 20 one step from the edge
    EXPECT_EQ(w.segments[19].state, 2);
    EXPECT_EQ(w.segments[19].x, -1550);
    EXPECT_EQ(w.segments[19].y, ParkY);
    EXPECT_EQ(w.active, 1);
    Run();
    EXPECT_EQ(w.segments[20].state, 2);
    EXPECT_EQ(w.active, 0);
    EXPECT_EQ(w.age, WhipArmed);
    Run(); // no start test: a new cycle from the launch point
    EXPECT_EQ(w.active, 1);
    EXPECT_EQ(w.age, 0u);
    EXPECT_EQ(w.segments[0].state, 1);
    EXPECT_EQ(w.segments[20].state, 2);
    EXPECT_EQ(w.segments[20].x, 101);
}

TEST_F(WhipRoutine, HookRunsForFlyingSegmentsAfterTheLineBeforeTheBoundsTest) {
    Run(2);
    EXPECT_EQ(HookCalls, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}, {0, 1}}));
    // Pushed out by the hook: retired by the bounds test of the same visit.
    HookAction = [](Whip& whip, int, int k) {
        if (k == 1)
            whip.segments[1].x = -5;
    };
    HookCalls.clear();
    Run();
    EXPECT_EQ(w.segments[1].state, 2);
    EXPECT_EQ(w.segments[1].x, -1550);
    ASSERT_EQ(log.Of(DrawCall::Glow).size(), 2u);
    EXPECT_NE(log.Of(DrawCall::Glow)[0].a.x, -5); // segment 1's line came first
}

TEST_F(WhipRoutine, AfterAHookIdlesTheWhipLaterSegmentsFlyOnInTheSamePass) {
    Run(5); // segments 0 to 4 flying, steering
    HookAction = [](Whip& whip, int, int k) {
        if (k == 2) {
            whip.segments[2].state = 0;
            whip.active = 0;
            whip.age = WhipArmed;
        }
    };
    const float before3 = w.segments[3].x, before2 = w.segments[2].x;
    Run();
    EXPECT_EQ(w.active, 0);
    EXPECT_EQ(w.segments[2].state, 0); // absorbed, not retired
    EXPECT_NEAR(w.segments[2].x, before2 - 1, 1e-4);
    EXPECT_NEAR(w.segments[3].x, before3 - 30, 1e-3); // flight speed now
    EXPECT_NEAR(w.segments[5].x, 101 - 30, 1e-3);     // emitted before the hook ran
    EXPECT_EQ(w.segments[6].state, 0);
    Run(); // armed again: every segment back at the start
    EXPECT_EQ(w.age, 0u);
    EXPECT_EQ(w.segments[3].x, 101);
}

TEST(WhipAim, IsTheDirectionFromTheOffsetPointInFloat) {
    EXPECT_EQ(WhipAim(289, 197, PointF{300, 2000}), static_cast<float>(std::atan2(1800.0, 0.0)));
    EXPECT_EQ(WhipAim(0, 0, PointF{11, 3}), 0.0f);
    EXPECT_EQ(WhipAim(0, 0, PointF{300, -411}), static_cast<float>(std::atan2(-414.0, 289.0)));
}

// The option whips: run by every frame of the first edition.
TEST_F(WorldTest, FirstFrameStartsAllFourOptionWhips) {
    Frame();
    for (int k = 0; k < OptionCount; ++k) {
        const Whip& ow = world.OptionWhips[k];
        EXPECT_EQ(ow.active, 1);
        EXPECT_EQ(ow.age, 0u);
        EXPECT_EQ(ow.segments[0].state, 1);
        EXPECT_NE(ow.segments[0].y, world.OptionY[k] + 31);
        for (int s = 1; s < WhipSegments; ++s) {
            EXPECT_EQ(ow.segments[s].state, 0);
            EXPECT_EQ(ow.segments[s].x, world.OptionX[k] + 1);
            EXPECT_EQ(ow.segments[s].y, world.OptionY[k] + 31);
        }
    }
    // The first segment heads down, away from the aim point above the view,
    // and the two sides turn outward.
    EXPECT_GT(world.OptionWhips[0].segments[0].y, world.OptionY[0] + 31);
    EXPECT_LT(world.OptionWhips[0].segments[0].x, world.OptionX[0] + 1 + 10);
    EXPECT_GT(world.OptionWhips[0].segments[0].bend, Pi);
    EXPECT_LT(world.OptionWhips[1].segments[0].bend, Pi);
}

TEST_F(WorldTest, OptionWhipsCycleForEverAndKeepTheirOriginWhileTheShipMoves) {
    Frame();
    world.PlayerX = 100;
    const float originX = world.OptionWhips[0].originX;
    bool wentIdle = false;
    for (int f = 0; f < 200 && !wentIdle; ++f) {
        Frame();
        EXPECT_EQ(world.OptionWhips[0].originX, originX);
        wentIdle = world.OptionWhips[0].active == 0;
    }
    ASSERT_TRUE(wentIdle);
    for (const WhipSegment& s : world.OptionWhips[0].segments)
        EXPECT_EQ(s.state, 2); // none still flying when the whip idles
    Frame();
    EXPECT_EQ(world.OptionWhips[0].active, 1);
    EXPECT_EQ(world.OptionWhips[0].originX, world.OptionX[0]);
    EXPECT_NE(world.OptionWhips[0].originX, originX);
}

TEST_F(WorldTest, SecondEditionRunsNoOptionWhips) {
    StartGame(true);
    Frame();
    for (const Whip& ow : world.OptionWhips)
        EXPECT_EQ(ow.active, 0);
}

// The enemy whips, run on enemies placed by hand.
TEST_F(WorldTest, EnemyWhipsStartFromY200OnAndNeverInSlotsZeroToTwo) {
    const float ys[] = {300, 300, 300, 300, 200, 199.9f, ParkY};
    for (int e = 0; e < 7; ++e) {
        world.Enemies[e].x = 300;
        world.Enemies[e].y = ys[e]; // state stays 0: the test does not look at it
    }
    RunEnemyWhips(world, log);
    const bool started[] = {false, false, false, true, true, false, false};
    for (int e = 0; e < 7; ++e) {
        EXPECT_EQ(world.EnemyWhips[e].active == 1, started[e]) << "slot " << e;
        EXPECT_EQ(world.EnemyWhips[e].segments[0].state == 1, started[e]) << "slot " << e;
    }
    for (int f = 0; f < 30; ++f)
        RunEnemyWhips(world, log);
    for (int e = 0; e < 3; ++e)
        EXPECT_EQ(world.EnemyWhips[e].active, 0);
}

TEST_F(WorldTest, EnemyWhipsTurnOneWayInSlots3To8AndTheOtherFrom9) {
    for (int e : {8, 9}) {
        world.Enemies[e].x = 300;
        world.Enemies[e].y = 400;
    }
    RunEnemyWhips(world, log);
    EXPECT_LT(world.EnemyWhips[8].segments[0].bend, Pi);
    EXPECT_GT(world.EnemyWhips[9].segments[0].bend, Pi);
    for (const DrawCall& c : log.Of(DrawCall::Glow))
        EXPECT_EQ(c.rgb, 0x000AFFu);
}

TEST_F(WorldTest, EnemyWhipDoesNotFollowItsEnemy) {
    world.Enemies[5].x = 200;
    world.Enemies[5].y = 300;
    RunEnemyWhips(world, log);
    world.Enemies[5].x = 450;
    world.Enemies[5].y = 500;
    RunEnemyWhips(world, log);
    const Whip& ew = world.EnemyWhips[5];
    EXPECT_EQ(ew.originX, 200);
    EXPECT_EQ(ew.originY, 330);
    EXPECT_EQ(ew.segments[1].state, 1);
    EXPECT_EQ(ew.segments[2].x, 201); // unemitted segments wait at the old start
    EXPECT_EQ(ew.segments[2].y, 331);
}

TEST_F(WorldTest, EnemyWhipFarBelowGoesIdleAtOnceAndIsArmedAgain) {
    world.Enemies[10].x = 300;
    world.Enemies[10].y = 1000; // the start point lies below the bounds
    RunEnemyWhips(world, log);
    EXPECT_EQ(world.EnemyWhips[10].active, 0);
    EXPECT_EQ(world.EnemyWhips[10].age, WhipArmed);
    EXPECT_EQ(world.EnemyWhips[10].segments[0].state, 2);
    RunEnemyWhips(world, log);
    EXPECT_EQ(world.EnemyWhips[10].active, 0);
    EXPECT_EQ(world.EnemyWhips[10].segments[1].state, 0);
}

// One steering step of an enemy whip: speeds 24 across and 30 down, aimed at
// (300, 2000), turned by -Pi/21 in slots 3 to 8 and +Pi/21 from slot 9.
TEST_F(WorldTest, EnemyWhipSteersAt24By30TowardTheFarPoint) {
    for (int e : {3, 9}) {
        world.Enemies[e].x = 100;
        world.Enemies[e].y = 400;
    }
    RunEnemyWhips(world, log);
    for (int e : {3, 9}) {
        const float launchX = 101, launchY = 431;
        const float aim =
            static_cast<float>(std::atan2(2000.0 - (launchY + 3), 300.0 - (launchX + 11)));
        const float bend = Pi + (e <= 8 ? -Pi / 21 : Pi / 21);
        const double heading = static_cast<double>(bend + aim);
        const WhipSegment& s = world.EnemyWhips[e].segments[0];
        EXPECT_EQ(s.bend, bend) << e;
        EXPECT_EQ(s.x, launchX + static_cast<float>(std::cos(heading)) * 24) << e;
        EXPECT_EQ(s.y, launchY + static_cast<float>(std::sin(heading)) * 30) << e;
    }
}

// Each parameter set has its own box; its edges are inside. A segment not yet
// due in this cycle (index above the age) stands still and is only tested.
TEST_F(WorldTest, EachWhipSetRetiresOutsideItsOwnBox) {
    enum Set { Option, Enemy, Ship };
    const float above = 0.5f;
    const struct {
        Set set;
        float x, y;
        bool out;
    } cases[] = {
        {Enemy, 700, 300, false},   {Enemy, 700 + above, 300, true},
        {Enemy, -100, 300, false},  {Enemy, -100 - above, 300, true},
        {Enemy, 300, 868, false},   {Enemy, 300, 868 + above, true},
        {Enemy, 300, -100, false},  {Enemy, 300, -100 - above, true},
        {Option, 1400, 300, false}, {Option, 1400 + above, 300, true},
        {Option, -800, 300, false}, {Option, -800 - above, 300, true},
        {Option, 300, 1168, false}, {Option, 300, 1168 + above, true},
        {Option, 300, -100, false}, {Option, 300, -100 - above, true},
        {Ship, 1400, 300, false},   {Ship, 1400 + above, 300, true},
        {Ship, -800, 300, false},   {Ship, -800 - above, 300, true},
        {Ship, 300, 1168, false},   {Ship, 300, 1168 + above, true},
        {Ship, 300, -100, false},   {Ship, 300, -100 - above, true},
    };
    for (const auto& c : cases) {
        StartGame(c.set == Ship);
        Whip& w = c.set == Option  ? world.OptionWhips[0]
                  : c.set == Enemy ? world.EnemyWhips[10]
                                   : world.ShipWhips[10];
        w.active = 1;
        w.age = 4; // segment 5 is emitted at (301, 301) this frame, inside every box
        w.originX = 300, w.originY = 300;
        w.segments[18] = WhipSegment{c.x, c.y, 1, 0, 0, 0, 0};
        world.StageTime = 500;
        if (c.set == Option)
            RunOptionWhips(world, log);
        else if (c.set == Enemy)
            RunEnemyWhips(world, log);
        else
            RunShipWhips(world, log);
        EXPECT_EQ(w.segments[18].state, c.out ? 2 : 1) << c.set << " at " << c.x << ", " << c.y;
    }
}

} // namespace
