/*
 * Runs the fan shot pass on enemies placed by hand and checks when the two fans fire, how their
 * streaks are drawn and moved, and when shots retire. Fan A flies down and fan B up, each kept in
 * an array indexed by group, enemy slot and shot. One pass can fire, draw and move a shot, so a
 * logged streak shows the position before the step while the stored shot is already one step
 * further.
 */
#include <gtest/gtest.h>

#include "game/Sections.h"
#include "tests/WorldFixture.h"

namespace {

class FanShotTest : public WorldTest {
protected:
    // Counts over all groups and slots, so a shot started for the wrong enemy also shows up.
    static int Flying(const EnemyShot (&fan)[FanGroups][EnemyCount][FanShotsPerSlot]) {
        int n = 0;
        for (const auto& group : fan)
            for (const auto& slot : group)
                for (const EnemyShot& s : slot)
                    n += s.state == 1;
        return n;
    }
};

TEST_F(FanShotTest, EachFanFiresThirtyInsideItsBand) {
    // Both bands include their ends, 150 to 200 for fan A and 350 to 400 for fan B. A full fan is
    // 6 groups of 5 shots, hence 30, and an enemy with state 0 does not fire even inside a band.
    const struct {
        float y;
        int state;
        int a, b; // streaks fired of each fan
    } cases[] = {
        {150, 1, 30, 0}, {200, 1, 30, 0}, {149, 1, 0, 0}, {201, 1, 0, 0}, {350, 1, 0, 30},
        {400, 1, 0, 30}, {349, 1, 0, 0},  {401, 1, 0, 0}, {175, 0, 0, 0},
    };
    for (const auto& c : cases) {
        StartGame(false);
        log.Clear();
        Place(30, 300, c.y, c.state);
        RunFanShots(world, log);
        EXPECT_EQ(Flying(world.FanShotsA), c.a) << c.y;
        EXPECT_EQ(Flying(world.FanShotsB), c.b) << c.y;
        EXPECT_EQ(log.calls.size(), static_cast<size_t>(c.a + c.b)) << c.y;
    }
}

TEST_F(FanShotTest, StreaksAndStepsByGroupAndIndex) {
    Place(0, 300, 175);
    Place(1, 300, 375);
    RunFanShots(world, log);
    // The vertical step shrinks by 10 with each j: 60 for j 0, 40 for j 2, 20 for j 4.
    const struct {
        bool upward;
        int group; // 1 to 6
        int j;
        float x1, y1; // streak end; its start is (300 + 10 * side, y + 30)
        float dx, dy; // step of this frame
    } cases[] = {
        {false, 5, 0, 300 - 34, 175 + 80, -36, 60}, {false, 6, 0, 300 + 34, 175 + 80, 36, 60},
        {false, 1, 4, 300 - 14, 175 + 80, -2, 20},  {false, 4, 2, 300 + 20, 175 + 80, 12, 40},
        {true, 1, 0, 300 + 14, 375 - 20, 6, -60},   {true, 6, 4, 300 - 34, 375 - 20, -12, -20},
    };
    for (const auto& c : cases) {
        // The flag also serves as the enemy slot: fan A is read from slot 0, fan B from slot 1, as
        // placed above.
        const EnemyShot& s =
            (c.upward ? world.FanShotsB : world.FanShotsA)[c.group - 1][c.upward][c.j];
        const float y = c.upward ? 375 : 175;
        EXPECT_EQ(s.x, 300 + c.dx) << c.upward << " group " << c.group << " j " << c.j;
        EXPECT_EQ(s.y, y + c.dy) << c.upward << " group " << c.group << " j " << c.j;
        // Fan A of slot 0 first, then fan B of slot 1; j first, then the group.
        const DrawCall& d = log.calls[(c.upward ? 30 : 0) + c.j * 6 + c.group - 1];
        EXPECT_EQ(d.rgb, c.upward ? 0xFFFF00u : 0xF000FFu);
        EXPECT_EQ(d.a.x, 300 + (c.x1 > 300 ? 10 : -10));
        EXPECT_EQ(d.a.y, y + 30);
        EXPECT_EQ(d.b.x, c.x1);
        EXPECT_EQ(d.b.y, c.y1);
    }
}

// The limit is tested after the step and is inclusive: 1108 + 60 = 1168 retires in fan A, -340 -
// 60 = -400 in fan B. The shot with j 1 moves only 50, reaches -390 and flies on.
TEST_F(FanShotTest, RetiredOnlyByTheirOwnLimitOfY) {
    world.FanShotsA[0][5][0] = EnemyShot{-900, 1160, 1}; // far off to the side: still flying
    world.FanShotsA[1][5][0] = EnemyShot{300, 1108, 1};  // reaches exactly 1168
    world.FanShotsB[0][5][0] = EnemyShot{300, -340, 1};  // reaches exactly -400
    world.FanShotsB[1][5][1] = EnemyShot{300, -340, 1};  // -390: still flying
    RunFanShots(world, log);
    EXPECT_EQ(world.FanShotsA[0][5][0].state, 0); // 1160 + 60
    EXPECT_EQ(world.FanShotsA[1][5][0].state, 0);
    EXPECT_EQ(world.FanShotsB[0][5][0].state, 0);
    EXPECT_EQ(world.FanShotsB[0][5][0].y, ParkY);
    EXPECT_EQ(world.FanShotsB[1][5][1].state, 1);

    world.FanShotsA[0][5][0] = EnemyShot{-900, 1000, 1};
    ForgetParked(world); // written from outside the pass, which has seen it parked
    RunFanShots(world, log);
    EXPECT_EQ(world.FanShotsA[0][5][0].state, 1);
    EXPECT_EQ(world.FanShotsA[0][5][0].x, -906);
}

// A shot freed during a pass is not fired again in that same pass. The next one starts it from the
// enemy at 180, and its j 3 step of 30 brings it to 210.
TEST_F(FanShotTest, RefiresTheFrameAfterRetirement) {
    Place(2, 300, 180);
    RunFanShots(world, log);
    world.FanShotsA[2][2][3].y = 1170;
    RunFanShots(world, log); // moved on and retired; the others still fly
    EXPECT_EQ(world.FanShotsA[2][2][3].state, 0);
    RunFanShots(world, log);
    EXPECT_EQ(world.FanShotsA[2][2][3].state, 1);
    EXPECT_EQ(world.FanShotsA[2][2][3].y, 180 + 30);
}

} // namespace
