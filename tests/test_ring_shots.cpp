/*
 * Drives the ring shot section alone, with enemies placed by hand, and checks when rings are
 * fired, where their shots start, how they step and when they are freed. Shots live in a table
 * indexed by group, enemy slot and place in the ring, and a free entry is filled again while its
 * enemy stays in the firing band. Positions are compared exactly, so the expected values repeat
 * the same float and double arithmetic.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "game/Sections.h"
#include "tests/WorldFixture.h"

namespace {

class RingShotTest : public WorldTest {
protected:
    int Flying() const {
        int n = 0;
        for (const auto& group : world.RingShots)
            for (const auto& slot : group)
                for (const EnemyShot& s : slot)
                    n += s.state == 1;
        return n;
    }
};

TEST_F(RingShotTest, FiresInsideTheBandOnly) {
    struct Case {
        int slot;
        float y;
        int state;
        int fired;
    };
    // The band is 150 to 200 with both ends included. Slots 0 and 8 fire three groups, 3 * 36 =
    // 108 shots, while slots 9 and 47 fire all nine, 324 shots. An enemy in state 0 fires nothing
    // even inside the band.
    const Case cases[] = {
        {0, 150, 1, 3 * 36},  {0, 200, 1, 3 * 36}, {8, 175, 1, 3 * 36}, {9, 175, 1, 9 * 36},
        {47, 150, 1, 9 * 36}, {0, 149.9f, 1, 0},   {0, 200.1f, 1, 0},   {9, 175, 0, 0},
    };
    for (const Case& c : cases) {
        StartGame(false);
        log.Clear();
        Place(c.slot, 300, c.y, c.state);
        RunRingShots(world, log);
        EXPECT_EQ(Flying(), c.fired) << "slot " << c.slot << " y " << c.y;
        EXPECT_EQ(log.calls.size(), static_cast<size_t>(c.fired));
    }
}

TEST_F(RingShotTest, GroupsSpawnAtTheirPointsAndFlyTheWholeRadianDirections) {
    Place(20, 300, 180);
    RunRingShots(world, log);
    struct Case {
        int group; // 1 to 9
        int j;
        float spawnX, spawnY;
        double speed;
        uint32_t color;
    };
    const Case cases[] = {
        {1, 0, 300, 240, 6, 0xF000FF},   {2, 5, 300, 240, 8, 0xF00FFF},
        {3, 35, 300, 240, 10, 0xF000FF}, {4, 17, 240, 120, 6, 0xFFFF00},
        {6, 1, 240, 120, 10, 0xFFFF00},  {8, 30, 360, 120, 8, 0xFFFF00},
        {5, 9, 240, 120, 8, 0xFFFF00},   {7, 22, 360, 120, 6, 0xFFFF00},
        {9, 13, 360, 120, 10, 0xFFFF00},
    };
    for (const Case& c : cases) {
        // Index 0 flies at 360 radians and index 35 at 10.
        const double theta = 10.0 * (36 - c.j); // radians, not degrees
        const EnemyShot& s = world.RingShots[c.group - 1][20][c.j];
        // The product is rounded to float before it is added to the spawn point; adding in double
        // could differ in the last bit and fail the exact comparison.
        EXPECT_EQ(s.x, c.spawnX + static_cast<float>(std::cos(theta) * c.speed)) << c.group;
        EXPECT_EQ(s.y, c.spawnY + static_cast<float>(std::sin(theta) * c.speed)) << c.group;
        // Drawn at the spawn point, before the move; j first, then the group.
        const DrawCall& d = log.calls[c.j * 9 + c.group - 1];
        EXPECT_EQ(d.rgb, c.color) << c.group;
        EXPECT_EQ(d.a.x, c.spawnX);
        EXPECT_EQ(d.a.y, c.spawnY);
        EXPECT_EQ(d.b.x, c.spawnX + 1);
        EXPECT_EQ(d.b.y, c.spawnY + 1);
    }
}

// From the origin a step lands exactly where it points: the product by the
// speed is rounded once, from double, for every index and speed.
TEST_F(RingShotTest, EveryStepIsRoundedOnceFromDouble) {
    // Starting at 0 keeps the addition from rounding a second time, so the position equals the
    // rounded step itself.
    for (auto& group : world.RingShots)
        for (EnemyShot& s : group[30])
            s = EnemyShot{0, 0, 1};
    RunRingShots(world, log);
    const double speeds[RingGroups] = {6, 8, 10, 6, 8, 10, 6, 8, 10};
    for (int g = 0; g < RingGroups; ++g)
        for (int j = 0; j < RingShotsPerSlot; ++j) {
            const double theta = 10.0 * (36 - j);
            const EnemyShot& s = world.RingShots[g][30][j];
            ASSERT_EQ(s.x, static_cast<float>(std::cos(theta) * speeds[g])) << g + 1 << ", " << j;
            ASSERT_EQ(s.y, static_cast<float>(std::sin(theta) * speeds[g])) << g + 1 << ", " << j;
        }
}

TEST_F(RingShotTest, RetiresAtTheBoxAndRefiresTheNextFrame) {
    // The enemy stands in the band throughout, so free entries of its first three groups fire in
    // both runs. The entries set by hand below are already flying and must not be fired anew in
    // the first run.
    Place(2, 300, 175);
    world.RingShots[0][2][4] = EnemyShot{300, 1000, 1}; // below the view, still inside the box
    world.RingShots[1][2][4] = EnemyShot{995, 300, 1};
    world.RingShots[2][40][4] = EnemyShot{300, 1168, 0}; // free but on the limit: parked
    RunRingShots(world, log);
    EXPECT_EQ(world.RingShots[2][40][4].y, ParkY);
    EXPECT_EQ(world.RingShots[0][2][4].state, 1);
    // Index 4 gives 10 * (36 - 4) = 320 radians, whose sine is about -0.43, so the shot climbs to
    // about 997.4.
    EXPECT_EQ(world.RingShots[0][2][4].y, 1000 + static_cast<float>(std::sin(320.0) * 6));
    // 320 radians points right enough to cross x 1000.
    EXPECT_EQ(world.RingShots[1][2][4].state, 0);
    EXPECT_EQ(world.RingShots[1][2][4].x, ParkX);
    log.Clear();
    RunRingShots(world, log);
    EXPECT_EQ(world.RingShots[1][2][4].state, 1);
    // The freed entry starts again from the enemy's x of 300, one run after it was parked.
    EXPECT_EQ(world.RingShots[1][2][4].x, 300 + static_cast<float>(std::cos(320.0) * 8));
}

} // namespace
