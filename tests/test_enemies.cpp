/*
 * Runs the enemy pass one frame at a time at a stage time set by hand and checks how slots enter,
 * move, are drawn and leave. The clock chooses which entry windows are open and which movement
 * phase applies, while each slot carries its own moveTime and heading from pass to pass. Tests
 * either let a window fill a slot or place an enemy directly, then read back the slot and the call
 * log. Positions after a turning step are compared exactly with a separate calculation, so the
 * order of float operations matters here.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "game/AssetTable.h"
#include "game/Sections.h"
#include "tests/WorldFixture.h"

namespace {

// Heading change of one turning step; the expectations below only vary its sign.
constexpr float S = 0.0006f;

class EnemyPassTest : public WorldTest {
protected:
    // The clock is set anew on each call, so a test can repeat a frame time or jump across phases.
    // The log is both render target and sound player.
    void Pass(float stageTime) {
        world.StageTime = stageTime;
        RunEnemyPass(world, log, log);
    }
};

// One slot at one stage time in a fresh game. When enters is false, the position and step count
// are not checked.
struct EntryCase {
    float stageTime;
    int slot;
    bool enters;
    float x, y;    // start position, before this frame's movement steps
    int steps = 1; // turning steps taken in the entry frame; 0: the last phase's fall
};

// Both ends of a window count: slot 4 still enters at 500, slot 0 no longer does at 501. Likewise
// slot 9 is refused at 499, admitted from 500 to 1050 and refused at 1051.
const EntryCase Entries[] = {
    {99, 0, false, 0, 0},
    {100, 0, true, 60, -200},
    {100, 1, true, 120, -100},
    {100, 8, true, 540, -1000},
    {500, 4, true, 300, -500},
    {501, 0, false, 0, 0},
    {999, 0, false, 0, 0},
    {1000, 6, true, 420, -1000},
    {12500, 7, true, 480, -900, 0},
    {12501, 0, false, 0, 0},
    {499, 9, false, 0, 0},
    {500, 9, true, 150, -400},
    {500, 10, true, 450, -400},
    {500, 11, true, 300, -800},
    {1050, 9, true, 150, -400},
    {1051, 9, false, 0, 0},
    {1499, 12, false, 0, 0},
    {1500, 14, true, 300, -800},
    {2500, 0, true, 60, -200, 2},
    {2500, 15, true, 150, -400, 2},
    {3500, 18, true, 150, -800},
    {3500, 20, true, 300, -1800},
    {13050, 47, true, 300, -1800, 0},
    {12499, 45, false, 0, 0},
    {13051, 45, false, 0, 0},
};

TEST_F(EnemyPassTest, WindowsAdmitFreeSlotsAtTheirStartPositions) {
    for (const EntryCase& c : Entries) {
        // A slot taken by an earlier case would not be free to enter, so each case needs its own
        // game.
        StartGame(false);
        Pass(c.stageTime);
        const EnemySlot& e = world.Enemies[c.slot];
        ASSERT_EQ(e.state, c.enters ? 1 : 0) << c.stageTime << " slot " << c.slot;
        if (!c.enters)
            continue;
        // Movement follows in the same visit: each turning step is about 6
        // across and 6 down while the heading is small; the last phase falls 6.
        const float steps = static_cast<float>(c.steps);
        // The tolerances cover the turn. One step has heading 0.0006 and moves about 5.997 across
        // and 6.21 down; two steps at 2500 add up to at most about 12.62 down, 0.62 over the round
        // figure and inside 0.7.
        EXPECT_NEAR(e.x, c.x + 6 * steps, 0.05) << c.stageTime << " slot " << c.slot;
        EXPECT_NEAR(e.y, c.steps ? c.y + 6 * steps : c.y + 6, 0.7)
            << c.stageTime << " slot " << c.slot;
        // Only turning steps advance moveTime, so a slot entering in the last phase still has 0.
        EXPECT_EQ(e.moveTime, steps);
    }
}

TEST_F(EnemyPassTest, AllNineFightersEnterAt100WithSlotOneNearestTheTop) {
    Pass(100);
    int nearest = -1;
    for (int slot = 0; slot < 9; ++slot) {
        ASSERT_EQ(world.Enemies[slot].state, 1);
        // y grows downwards, so the nearest to the top edge is the largest y: slot 1 starts at
        // -100, slot 0 at -200.
        if (nearest < 0 || world.Enemies[slot].y > world.Enemies[nearest].y)
            nearest = slot;
    }
    EXPECT_EQ(nearest, 1);
    for (int slot = 9; slot < EnemyCount; ++slot)
        EXPECT_EQ(world.Enemies[slot].state, 0);
}

TEST_F(EnemyPassTest, AShotDownSlotRefillsOnlyWhileItsWindowIsOpen) {
    Pass(400);
    world.Enemies[3].hit = 1;
    // The window is still open at 400, yet the slot ends this pass empty: a slot freed by a burst
    // is refilled in the next pass at the earliest.
    Pass(400);
    EXPECT_EQ(world.Enemies[3].state, 0);
    Pass(401);
    EXPECT_EQ(world.Enemies[3].state, 1);
    EXPECT_NEAR(world.Enemies[3].y, -600 + 6, 0.25);

    world.Enemies[3].hit = 1;
    Pass(600);
    // Walks the whole gap between the window that closes after 500 and the one that opens at 1000.
    for (float t = 601; t < 1000; ++t) {
        Pass(t);
        ASSERT_EQ(world.Enemies[3].state, 0) << t;
    }
    Pass(1000);
    EXPECT_EQ(world.Enemies[3].state, 1);
}

// One turning step, independently of the pass: heading first, then theta.
void Step(EnemySlot& e, float change, bool across, float drift) {
    e.heading += change;
    const float theta = e.heading * 180.0f / 3.14f;
    if (across)
        e.x += 6 * static_cast<float>(std::cos(static_cast<double>(theta)));
    // The drift joins the sine term before the sum is added to y. Adding the two to y one after
    // the other could round differently and break the exact comparisons.
    e.y += 6 * static_cast<float>(std::sin(static_cast<double>(theta))) + drift;
}

// A boundary time belongs to the phase on either side, so one pass takes two turning steps and
// moveTime goes from 10 to 12. The second step starts from the heading the first one left: +S
// twice gives about 0.0112, +S then -S returns to about 0.01.
TEST_F(EnemyPassTest, PhaseBoundariesTakeBothSteps) {
    struct Case {
        float stageTime;
        int slot;
        float change1, change2; // the two rows' heading changes
        bool across1, across2;
        float drift1, drift2;
    };
    const Case cases[] = {
        {2500, 0, +S, +S, true, true, 6, 6},
        {2500, 20, +S, -S, true, true, 6, 6},
        {7500, 0, +S, -S, true, true, 6, 3},
        {7500, 20, -S, -S, true, false, 6, 6},
    };
    for (const Case& c : cases) {
        Place(c.slot, 300, 200);
        world.Enemies[c.slot].moveTime = 10;
        world.Enemies[c.slot].heading = 0.01f;
        // Copied before the pass, so both calculations start from the same slot.
        EnemySlot expected = world.Enemies[c.slot];
        Step(expected, c.change1, c.across1, c.drift1);
        Step(expected, c.change2, c.across2, c.drift2);
        Pass(c.stageTime);
        const EnemySlot& e = world.Enemies[c.slot];
        EXPECT_EQ(e.moveTime, 12) << c.stageTime << " slot " << c.slot;
        EXPECT_EQ(e.heading, expected.heading) << c.stageTime << " slot " << c.slot;
        EXPECT_EQ(e.x, expected.x) << c.stageTime << " slot " << c.slot;
        EXPECT_EQ(e.y, expected.y) << c.stageTime << " slot " << c.slot;
    }
}

// At 10500 the last turning step and the straight fall both apply: moveTime goes from 10 to 11,
// and y gets the turn plus 6. From 10501 only the fall is left, which keeps x, heading and
// moveTime and makes the total fall 12.
TEST_F(EnemyPassTest, LastPhaseFallsStraightWithoutAdvancingTheCycle) {
    Place(0, 300, 200);
    world.Enemies[0].moveTime = 10;
    world.Enemies[0].heading = 0.01f;
    EnemySlot expected = world.Enemies[0];
    Step(expected, -S, true, 3);
    Pass(10500);
    EXPECT_EQ(world.Enemies[0].moveTime, 11);
    EXPECT_EQ(world.Enemies[0].x, expected.x);
    EXPECT_EQ(world.Enemies[0].y, expected.y + 6);

    Pass(10501);
    EXPECT_EQ(world.Enemies[0].moveTime, 11);
    EXPECT_EQ(world.Enemies[0].heading, expected.heading);
    EXPECT_EQ(world.Enemies[0].x, expected.x);
    EXPECT_EQ(world.Enemies[0].y, expected.y + 12);
}

TEST_F(EnemyPassTest, CycleQuartersAndWrap) {
    struct Case {
        float moveTime, afterMoveTime, headingChange;
    };
    // First phase: +s, +s, -s, -s by quarter; past 1200 no change and back to 0.
    const Case cases[] = {
        {0, 1, +S}, {299, 300, +S}, {300, 301, +S}, {600, 601, -S}, {1199, 1200, -S}, {1200, 0, 0},
    };
    for (const Case& c : cases) {
        Place(0, 300, 200);
        world.Enemies[0].moveTime = c.moveTime;
        world.Enemies[0].heading = 0.25f;
        // Stage time 1200 lies inside the first phase, away from its boundary at 2500, so exactly
        // one step is taken.
        Pass(1200);
        EXPECT_EQ(world.Enemies[0].moveTime, c.afterMoveTime) << c.moveTime;
        EXPECT_EQ(world.Enemies[0].heading, 0.25f + c.headingChange) << c.moveTime;
    }
}

// The drawing and leaving tests below rely on this: at stage time 0 they can expect the exact
// position they placed.
TEST_F(EnemyPassTest, StandsStillAtStageTimeZero) {
    Place(30, 123, 456);
    Pass(0);
    EXPECT_EQ(world.Enemies[30].x, 123);
    EXPECT_EQ(world.Enemies[30].y, 456);
    EXPECT_EQ(world.Enemies[30].moveTime, 0);
}

TEST_F(EnemyPassTest, DrawsEachSlotFromItsSprite) {
    struct Case {
        int slot;
        RectF source;
        float halfW, halfH;
    };
    // Three neighbouring slots share a craft sprite: slot 14 is (14 - 9) / 3 = 1 among the medium
    // ones, slot 40 is (40 - 18) / 3 = 7 among the large ones.
    const Case cases[] = {
        {0, FighterSprite, 30, 30},
        {8, FighterSprite, 30, 30},
        {9, MediumCraftSprites[0], 150, 150},
        {14, MediumCraftSprites[1], 150, 150},
        {17, MediumCraftSprites[2], 150, 150},
        {18, LargeCraftSprites[0], 200, 400},
        {26, LargeCraftSprites[2], 200, 400},
        {29, LargeCraftSprites[3], 200, 400},
        {40, LargeCraftSprites[7], 200, 400},
        {47, LargeCraftSprites[9], 200, 400},
    };
    for (const Case& c : cases) {
        StartGame(false);
        Place(c.slot, 300, 200);
        log.Clear();
        Pass(0);
        ASSERT_EQ(log.calls.size(), 1u) << c.slot;
        const DrawCall& d = log.calls[0];
        EXPECT_EQ(d.bitmap, BitmapId::SpriteSheet);
        EXPECT_EQ(d.src, c.source) << c.slot;
        // The slot position is the centre of the picture: slot 9 at 300, 200 covers 150 to 450
        // across and 50 to 350 down.
        EXPECT_EQ(d.dst, (RectF{300 - c.halfW, 200 - c.halfH, 300 + c.halfW, 200 + c.halfH}))
            << c.slot;
    }
}

TEST_F(EnemyPassTest, LeavesAt1168WithoutABurst) {
    Place(5, 300, 1167.9f);
    Pass(0);
    EXPECT_EQ(world.Enemies[5].state, 1);

    log.Clear();
    Place(5, 300, 1168);
    // Hit and past the limit at once: leaving wins, so no debris is released, and the hit mark
    // must not survive into the slot's next use.
    world.Enemies[5].hit = 1;
    world.Enemies[5].moveTime = 40;
    Pass(0);
    const EnemySlot& e = world.Enemies[5];
    EXPECT_EQ(e.state, 0);
    EXPECT_EQ(e.x, ParkX);
    EXPECT_EQ(e.y, ParkY);
    EXPECT_EQ(e.hit, 0);
    EXPECT_EQ(e.moveTime, 0);
    for (const DebrisParticle& p : world.Debris[5])
        EXPECT_EQ(p.state, 0);
    // Drawn at 1168 in its last frame, and nothing else.
    EXPECT_EQ(log.calls.size(), 1u);
}

} // namespace
