/*
 * Checks the player's side of the game: moving the ship, key delivery, firing volleys from the
 * ship and its four options, and shots hitting enemies. Keys go in through DeliverKey, and then
 * either a single section or a whole frame runs. Results are read from the world's tables and from
 * the logged draw calls and sounds. Within a frame the ship moves before it fires, and shots are
 * drawn before they move, which explains many of the expected coordinates.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/AssetTable.h"
#include "game/Sections.h"
#include "tests/WorldFixture.h"

namespace {

constexpr int Space = VkSpace, Left = VkLeft, Up = VkUp, Right = VkRight, Down = VkDown;

// All the keys are held down together for the whole run of frames.
struct MoveCase {
    std::vector<int> keys;
    int frames;
    float x, y; // expected
};

TEST_F(WorldTest, ArrowsMoveTheShipInsideItsBox) {
    // The ship starts at (300, 520) and moves 8 a frame, so Right and Up for 2 frames end at (316,
    // 504). Opposite keys cancel. The side walls are 276 away, which is 34.5 steps, so the last
    // step has to be cut short to land on 24 or 576 exactly.
    const MoveCase cases[] = {
        {{Left}, 1, 292, 520},
        {{Left, Right}, 5, 300, 520},
        {{Up, Down}, 5, 300, 520},
        {{Right, Up}, 2, 316, 504},
        {{Left, Up}, 100, 24, 400},
        {{Right, Down}, 100, 576, 696},
        {{Right, Down, Left}, 100, 300, 696},
    };
    for (const MoveCase& c : cases) {
        StartGame(false);
        for (int key : c.keys)
            DeliverKey(world, key, KeyAction::Down);
        for (int f = 0; f < c.frames; ++f) {
            MoveShip(world);
            // Checked after every frame, so a ship that overshoots and is pulled back a frame
            // later fails too.
            EXPECT_GE(world.PlayerX, 24);
            EXPECT_LE(world.PlayerX, 576);
            EXPECT_GE(world.PlayerY, 400);
            EXPECT_LE(world.PlayerY, 696);
        }
        EXPECT_EQ(world.PlayerX, c.x) << c.keys.size() << " keys, " << c.frames << " frames";
        EXPECT_EQ(world.PlayerY, c.y) << c.keys.size() << " keys, " << c.frames << " frames";
    }
}

// What a recording writes depends on it: a repeat or a second release
// changes nothing, a release of a latched key does.
TEST_F(WorldTest, DeliverKeySaysWhetherTheTablesChanged) {
    struct Step {
        KeyAction action;
        bool latch; // KeyPressedOnce before the step
        bool changed;
    };
    // The third step releases a key that KeyPressedOnce has latched, and this still counts as a
    // change. The last one releases a key that was pressed but not latched.
    const Step steps[] = {
        {KeyAction::Down, false, true}, {KeyAction::Down, false, false},
        {KeyAction::Up, true, true},    {KeyAction::Up, false, false},
        {KeyAction::Down, false, true}, {KeyAction::Up, false, true},
    };
    int n = 0;
    for (const Step& s : steps) {
        if (s.latch)
            KeyPressedOnce(world, Space);
        EXPECT_EQ(DeliverKey(world, Space, s.action), s.changed) << "step " << n++;
    }
    // Code 256 is refused and reported as no change.
    EXPECT_FALSE(DeliverKey(world, 256, KeyAction::Down));
}

// Counts states from 1 up, so a shot at -1, used up by two hits, is as free as one at 0. Taking
// the array by reference keeps its size in the type, which the range loop needs.
int Flying(const ShotSlot (&table)[MaxShots]) {
    int n = 0;
    for (const ShotSlot& s : table)
        n += s.state >= 1;
    return n;
}

TEST_F(WorldTest, OnePressFiresOneVolley) {
    DeliverKey(world, Space, KeyAction::Down);
    for (int f = 0; f < 5; ++f)
        Frame();
    // The key is held for five frames and still gives one shot per table; only a release and a new
    // press fire again.
    EXPECT_EQ(Flying(world.PlayerShots), 1);
    for (int k = 0; k < OptionCount; ++k)
        EXPECT_EQ(Flying(world.OptionShots[k]), 1);
    DeliverKey(world, Space, KeyAction::Up);
    Frame();
    DeliverKey(world, Space, KeyAction::Down);
    Frame();
    EXPECT_EQ(Flying(world.PlayerShots), 2);
    // The first shot is still in flight seven frames on, so the second takes entry 1.
    EXPECT_EQ(world.PlayerShots[1].state, 1);
    EXPECT_TRUE(log.sounds.empty()); // firing is silent
}

TEST_F(WorldTest, FullShipTableStillLetsTheOptionsFire) {
    // The x of 7 is a marker: any entry overwritten by the volley would show another value.
    for (ShotSlot& s : world.PlayerShots)
        s = ShotSlot{1, 7, 300};
    // With entry 0 of option 2 taken, its new shot goes to entry 1 and that table ends with two in
    // flight, the others with one.
    world.OptionShots[2][0].state = 1;
    DeliverKey(world, Space, KeyAction::Down);
    FireVolley(world);
    for (const ShotSlot& s : world.PlayerShots)
        EXPECT_EQ(s.x, 7);
    for (int k = 0; k < OptionCount; ++k)
        EXPECT_EQ(Flying(world.OptionShots[k]), k == 2 ? 2 : 1);
    EXPECT_EQ(world.OptionShots[2][1].x, world.OptionX[2]); // the first free slot
    EXPECT_EQ(world.OptionShots[2][1].y, world.OptionY[2] - 6);
}

TEST_F(WorldTest, FreedSlotsAreTakenAgainFromTheBottom) {
    // Entries 1 and 2 are both free, and the search takes the lower one and stops there.
    world.PlayerShots[0].state = 1;
    world.PlayerShots[1].state = -1; // used up by two hits: free
    world.PlayerShots[2].state = 0;
    DeliverKey(world, Space, KeyAction::Down);
    FireVolley(world);
    EXPECT_EQ(world.PlayerShots[1].state, 1);
    EXPECT_EQ(world.PlayerShots[2].state, 0);
}

TEST_F(WorldTest, OptionsFireFromTheirAnchorsOfThePreviousFrame) {
    DeliverKey(world, Space, KeyAction::Down);
    DeliverKey(world, Left, KeyAction::Down);
    Frame();
    EXPECT_EQ(world.PlayerShots[0].x, 292); // the ship's shot leaves the moved ship
    // The ship has already moved to 292, but option 0 still fires from its old anchor at 250; the
    // anchor reaches 242 only after the shot is made.
    EXPECT_EQ(world.OptionShots[0][0].x, 250);
    EXPECT_EQ(world.OptionShots[3][0].x, 400);
    EXPECT_EQ(world.OptionX[0], 242);
    // Drawn before the move: 58 to 98 above the ship's centre.
    const std::vector<DrawCall> glows = log.Of(DrawCall::Glow);
    ASSERT_GE(glows.size(), 6u);
    // Each row is x, start y, end y. A streak runs from 40 to 80 above the shot's point: the
    // ship's shot starts at 520 - 18 = 502, giving 462 and 422. The ship's shot has two streaks,
    // 10 to either side of 292; each option's has one.
    const float streaks[6][3] = {{282, 462, 422}, {302, 462, 422}, {250, 524, 484},
                                 {350, 524, 484}, {200, 574, 534}, {400, 574, 534}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(glows[i].rgb, 0x0FFF00u);
        EXPECT_EQ(glows[i].a.x, streaks[i][0]);
        EXPECT_EQ(glows[i].b.x, streaks[i][0]);
        EXPECT_EQ(glows[i].a.y, streaks[i][1]);
        EXPECT_EQ(glows[i].b.y, streaks[i][2]);
    }
    EXPECT_EQ(world.PlayerShots[0].y, 502 - 16);
}

TEST_F(WorldTest, ShipShotFiredAt400IsFreedInItsTwentySixthFrame) {
    world.PlayerY = 400;
    DeliverKey(world, Space, KeyAction::Down);
    Frame();
    EXPECT_EQ(world.PlayerShots[0].y, 382 - 16);
    for (int f = 2; f <= 25; ++f)
        Frame();
    EXPECT_EQ(world.PlayerShots[0].state, 1);
    // The shot starts at 400 - 18 = 382, and 25 moves of 16 take it to -18, where it still flies.
    // The next move, to -34, frees it.
    EXPECT_EQ(world.PlayerShots[0].y, -18);
    log.Clear();
    Frame();
    EXPECT_EQ(world.PlayerShots[0].state, 0);
    EXPECT_EQ(log.Of(DrawCall::Glow)[0].a.y, -18 - 40); // still drawn in its last frame
}

TEST_F(WorldTest, ShipIsDrawnOverItsFourOptions) {
    Frame();
    const std::vector<DrawCall> bitmaps = log.Of(DrawCall::Bitmap);
    ASSERT_GE(bitmaps.size(), 7u);
    // Bitmaps 2 to 5 are the options and 6 is the ship, so the ship covers them where they
    // overlap.
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(bitmaps[i].src, OptionSprite);
    const DrawCall& ship = bitmaps[6];
    EXPECT_EQ(ship.bitmap, BitmapId::SpriteSheet);
    EXPECT_EQ(ship.src, ShipSprite);
    EXPECT_EQ(ship.dst, (RectF{275, 470, 325, 570}));
}

// The hit test, on enemies placed by hand and the shot section alone.
class ShotHits : public WorldTest {
protected:
    // A ship shot whose point after this frame's move is (x, y).
    void ShotAt(ShotSlot& s, float x, float y) { s = ShotSlot{1, x, y + 16}; }
    // Writes straight into the slot, so no enemy pass has to run before the shots are tested.
    void EnemyAt(int e, float x, float y, int state = 1) {
        world.Enemies[e].state = state;
        world.Enemies[e].x = x;
        world.Enemies[e].y = y;
    }
    int LiveExplosions() {
        int n = 0;
        for (const Explosion& e : world.Explosions)
            n += e.life != 0;
        return n;
    }
};

TEST_F(ShotHits, HitsOnlyStrictlyInside30Pixels) {
    // The test is on distance, not on a box: (18, 24) is exactly 30 away and misses, while (18,
    // 23.5) has a squared distance of 876.25, under 900, and hits. State 2 can be hit like state
    // 1, state 0 cannot.
    struct Case {
        float dx, dy;
        int state;
        bool hit;
    } cases[] = {
        {30, 0, 1, false},    {0, -30, 1, false}, {18, 24, 1, false}, {29.5f, 0, 1, true},
        {18, 23.5f, 1, true}, {0, 0, 1, true},    {0, 0, 0, false},   {5, 5, 2, true},
    };
    for (const Case& c : cases) {
        StartGame(false);
        log.Clear();
        EnemyAt(20, 300, 200, c.state);
        ShotAt(world.PlayerShots[0], 300 + c.dx, 200 + c.dy);
        RunShots(world, log, log);
        EXPECT_EQ(world.Enemies[20].hit, c.hit ? 1.0f : 0.0f) << c.dx << "," << c.dy;
        EXPECT_EQ(world.PlayerShots[0].state, c.hit ? 0 : 1) << c.dx << "," << c.dy;
        EXPECT_EQ(log.sounds.size(), c.hit ? 1u : 0u);
        EXPECT_EQ(LiveExplosions(), c.hit ? 1 : 0);
    }
}

TEST_F(ShotHits, OneShotHitsEveryEnemyItTouches) {
    EnemyAt(4, 300, 200);
    EnemyAt(30, 310, 210);
    // The shot lies about 7 pixels from both enemies. Each hit takes one from its state, so two
    // hits bring it from 1 to -1.
    ShotAt(world.OptionShots[1][7], 305, 205);
    RunShots(world, log, log);
    EXPECT_EQ(world.OptionShots[1][7].state, -1); // free, like 0
    EXPECT_EQ(world.Enemies[4].hit, 1.0f);
    EXPECT_EQ(world.Enemies[30].hit, 1.0f);
    EXPECT_EQ(log.sounds, (std::vector<std::string>{"hit", "hit"}));
    EXPECT_EQ(LiveExplosions(), 2);
    // Explosions are filled from the bottom in enemy order, slot 4 before slot 30, and sit at the
    // enemy's centre rather than the shot's.
    EXPECT_EQ(world.Explosions[0].x, 300);
    EXPECT_EQ(world.Explosions[1].x, 310);
    EXPECT_EQ(world.Enemies[4].state, 1); // the enemy pass removes it later

    // Free at -1: neither drawn nor moved any more.
    log.Clear();
    const float y = world.OptionShots[1][7].y;
    RunShots(world, log, log);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(world.OptionShots[1][7].y, y);
}

// A hit leaves the enemy in place until the enemy pass, so a second shot in the same run strikes
// it as well and is spent too.
TEST_F(ShotHits, TwoShotsOnOneEnemyAreBothUsedUp) {
    EnemyAt(9, 300, 200);
    ShotAt(world.PlayerShots[0], 300, 200);
    ShotAt(world.OptionShots[3][0], 290, 190);
    RunShots(world, log, log);
    EXPECT_EQ(world.PlayerShots[0].state, 0);
    EXPECT_EQ(world.OptionShots[3][0].state, 0);
    EXPECT_EQ(log.sounds.size(), 2u);
    EXPECT_EQ(world.Explosions[1].x, 300); // the same place, drawn one over the other
    EXPECT_EQ(world.Explosions[1].y, 200);
}

TEST_F(ShotHits, FullExplosionTableStillCountsTheHit) {
    // With no free entry the explosion is dropped, but the hit and its sound remain, and no
    // running explosion is overwritten.
    for (Explosion& e : world.Explosions)
        e.life = 3;
    EnemyAt(9, 300, 200);
    ShotAt(world.PlayerShots[0], 300, 200);
    RunShots(world, log, log);
    EXPECT_EQ(world.Enemies[9].hit, 1.0f);
    EXPECT_EQ(log.sounds.size(), 1u);
    for (const Explosion& e : world.Explosions)
        EXPECT_EQ(e.life, 3u);
}

TEST_F(ShotHits, SecondEditionShotsPassThrough) {
    StartGame(true);
    EnemyAt(9, 300, 200);
    ShotAt(world.PlayerShots[0], 300, 200);
    RunShots(world, log, log);
    EXPECT_EQ(world.PlayerShots[0].state, 1);
    // The shot moved from 216 to 200, right onto the enemy, so the miss comes from the edition and
    // not from the distance.
    EXPECT_EQ(world.PlayerShots[0].y, 200);
    EXPECT_EQ(world.Enemies[9].hit, 0);
    EXPECT_TRUE(log.sounds.empty());
    EXPECT_EQ(LiveExplosions(), 0);
    EXPECT_EQ(log.Of(DrawCall::Glow).size(), 2u); // still drawn
}

} // namespace
