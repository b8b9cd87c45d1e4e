/*
 * Checks the game's global state directly: tests change it or call ResetGame, StartGame or
 * DeliverKey, then compare the globals with expected values. The first test resets nothing in its
 * own body, so it depends on the state the fixture hands over. Key tests feed messages first and
 * poll afterwards, in the order of a real frame. The random number test uses no fixture and calls
 * ResetRandom itself before reading the sequence.
 */
#include <gtest/gtest.h>

#include "game/Random.h"
#include "tests/WorldFixture.h"

namespace {

// Compares floats exactly, which works for coordinates assigned from the two constants; a parked
// object that has drifted by any amount counts as not parked.
bool Parked(float x, float y) {
    return x == ParkX && y == ParkY;
}

TEST_F(WorldTest, ResetParksEverythingAndPlacesTheShip) {
    EXPECT_EQ(PlayerX, 300);
    EXPECT_EQ(PlayerY, 520);
    // Options sit in pairs around the ship at (300, 520): the first pair is 50 to each side and 50
    // below, giving 250 and 350 at 570, the second 100 and 100, giving 200 and 400 at 620.
    // OptionCount must not exceed these four entries.
    const float ox[] = {250, 350, 200, 400}, oy[] = {570, 570, 620, 620};
    for (int k = 0; k < OptionCount; ++k) {
        EXPECT_EQ(OptionX[k], ox[k]);
        EXPECT_EQ(OptionY[k], oy[k]);
        for (const ShotSlot& s : OptionShots[k])
            EXPECT_EQ(s.state, 0);
    }
    for (const ShotSlot& s : PlayerShots)
        EXPECT_EQ(s.state, 0);
    for (const Explosion& e : Explosions)
        EXPECT_EQ(e.life, 0u);
    for (int e = 0; e < EnemyCount; ++e) {
        EXPECT_EQ(Enemies[e].state, 0);
        EXPECT_TRUE(Parked(Enemies[e].x, Enemies[e].y));
        EXPECT_TRUE(Parked(Volleys[e].x, Volleys[e].y));
        EXPECT_EQ(StreamCursor[e], 0u);
        for (int g = 0; g < FanGroups; ++g)
            for (int j = 0; j < FanShotsPerSlot; ++j) {
                EXPECT_TRUE(Parked(FanShotsA[g][e][j].x, FanShotsA[g][e][j].y));
                EXPECT_TRUE(Parked(FanShotsB[g][e][j].x, FanShotsB[g][e][j].y));
            }
        for (int j = 0; j < RingShotsPerSlot; ++j) {
            for (int g = 0; g < RingGroups; ++g)
                EXPECT_TRUE(Parked(RingShots[g][e][j].x, RingShots[g][e][j].y));
            for (int s = 0; s < StreamCount; ++s)
                EXPECT_TRUE(Parked(TwinStreams[s][e][j].x, TwinStreams[s][e][j].y));
        }
        for (const DebrisParticle& p : Debris[e]) {
            EXPECT_TRUE(Parked(p.x, p.y));
            EXPECT_EQ(p.state, 0);
        }
    }
    // EXPECT failures don't stop the lambda, so one run reports each wrong segment of a whip.
    auto whipAtStart = [](const Whip& w) {
        EXPECT_EQ(w.active, 0);
        EXPECT_EQ(w.age, 0u);
        EXPECT_TRUE(Parked(w.originX, w.originY));
        for (const WhipSegment& s : w.segments) {
            EXPECT_TRUE(Parked(s.x, s.y));
            EXPECT_EQ(s.state, 0);
            EXPECT_EQ(s.bend, 0);
        }
    };
    for (const Whip& w : EnemyWhips)
        whipAtStart(w);
    for (const Whip& w : OptionWhips)
        whipAtStart(w);
    EXPECT_EQ(StageTime, 0);
}

TEST_F(WorldTest, ResetLeavesClockScrollKeysAndMotionAlone) {
    // These values are set by hand so that a reset which touched them would show up below.
    FrameCount = 77;
    FarScroll = 12.5f;
    NearScroll = 700;
    KeyDown[VkSpace] = 1;
    KeyLatch[VkSpace] = 1;
    Enemies[5].moveTime = 300;
    Enemies[5].heading = 0.25f;
    // StageTime is the counter-check: it must fall from 900 to 0, which proves that the reset did
    // run.
    StageTime = 900;
    ResetGame();
    EXPECT_EQ(FrameCount, 77);
    EXPECT_EQ(FarScroll, 12.5f);
    EXPECT_EQ(NearScroll, 700);
    EXPECT_EQ(KeyDown[VkSpace], 1);
    EXPECT_EQ(KeyLatch[VkSpace], 1);
    EXPECT_EQ(Enemies[5].moveTime, 300);
    EXPECT_EQ(Enemies[5].heading, 0.25f);
    EXPECT_EQ(StageTime, 0);
}

TEST_F(WorldTest, SecondEditionResetsShipWhipsInPlaceOfOptionWhips) {
    StartGame(true);
    for (const Whip& w : ShipWhips)
        EXPECT_TRUE(Parked(w.originX, w.originY));
    for (const Whip& w : OptionWhips)
        EXPECT_EQ(w.originX, 0); // the second edition has no option whips
}

// One row per frame: what the window procedure did before it, and what the
// frame's KeyPressedOnce(VkSpace) answers.
struct KeyStep {
    // Characters are delivered from left to right, so "du" and "ud" are different cases; an empty
    // string means a frame without messages.
    const char* events; // 'd' key-down message, 'u' key-up message
    bool fires;
};

void Deliver(const char* events) {
    // Anything other than 'd' counts as a key-up.
    for (const char* e = events; *e; ++e)
        DeliverKey(VkSpace, *e == 'd' ? KeyAction::Down : KeyAction::Up);
}

TEST_F(WorldTest, KeyPressedOnceReportsEachPressOnce) {
    const KeyStep steps[] = {
        {"", false},   // nothing pressed
        {"d", true},   // press
        {"d", false},  // auto-repeat while held
        {"", false},   // still held
        {"u", false},  // released
        {"d", true},   // pressed again
        {"u", false},  //
        {"du", false}, // press and release between two frames
        {"ud", true},  // a stray key-up, then a press
        {"", false},
    };
    // The rows share one key state and build on each other, so moving or removing a row changes
    // what later rows mean.
    int frame = 0;
    for (const KeyStep& s : steps) {
        // Messages go in before the poll, so a press is reported in the same row; in "du" the
        // release has already arrived and the answer is false.
        Deliver(s.events);
        EXPECT_EQ(KeyPressedOnce(VkSpace), s.fires) << "frame " << frame;
        ++frame;
    }
}

TEST_F(WorldTest, KeyCodesOutsideTheTablesAreIgnored) {
    // -1 and 256 lie just outside the valid codes 0 to 255, and 100000 lies far beyond them.
    for (int vk : {-1, 256, 100000}) {
        DeliverKey(vk, KeyAction::Down);
        DeliverKey(vk, KeyAction::Up);
    }
    // The OR is zero only when both entries are zero, so one assertion covers both tables.
    for (int vk = 0; vk < 256; ++vk)
        ASSERT_EQ(KeyDown[vk] | KeyLatch[vk], 0) << vk;
}

TEST(Random, FollowsTheFixedSequence) {
    ResetRandom();
    const int first[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int v : first)
        EXPECT_EQ(Rand(), v);
    // A second reset must start the sequence over at 41, not carry on from the eleventh number.
    ResetRandom();
    EXPECT_EQ(Rand(), 41);
}

} // namespace
