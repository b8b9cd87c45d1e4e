/*
 * Pins down what a reset changes and what it leaves alone, how key messages become single presses,
 * and how the random sequence begins. The tests of what a reset keeps or clears first fill the
 * fields with marked values, since a fresh world could pass without the reset doing anything. The
 * key tests feed messages through DeliverKey and then look at the world's key tables, directly or
 * through KeyPressedOnce, so the order of messages and questions is part of what they check.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/Random.h"
#include "tests/WorldFixture.h"

namespace {

bool Parked(float x, float y) {
    return x == ParkX && y == ParkY;
}

TEST_F(WorldTest, ResetParksEverythingAndPlacesTheShip) {
    EXPECT_EQ(world.PlayerX, 300);
    EXPECT_EQ(world.PlayerY, 520);
    // Measured from the ship at (300, 520), the first pair sits 50 to either side and 50 below,
    // the second pair 100 and 100.
    const float ox[] = {250, 350, 200, 400}, oy[] = {570, 570, 620, 620};
    for (int k = 0; k < OptionCount; ++k) {
        EXPECT_EQ(world.OptionX[k], ox[k]);
        EXPECT_EQ(world.OptionY[k], oy[k]);
        for (const ShotSlot& s : world.OptionShots[k])
            EXPECT_EQ(s.state, 0);
    }
    for (const ShotSlot& s : world.PlayerShots)
        EXPECT_EQ(s.state, 0);
    for (const Explosion& e : world.Explosions)
        EXPECT_EQ(e.life, 0u);
    for (int e = 0; e < EnemyCount; ++e) {
        EXPECT_EQ(world.Enemies[e].state, 0);
        EXPECT_TRUE(Parked(world.Enemies[e].x, world.Enemies[e].y));
        EXPECT_TRUE(Parked(world.Volleys[e].x, world.Volleys[e].y));
        EXPECT_EQ(world.StreamCursor[e], 0u);
        for (int g = 0; g < FanGroups; ++g)
            for (int j = 0; j < FanShotsPerSlot; ++j) {
                EXPECT_TRUE(Parked(world.FanShotsA[g][e][j].x, world.FanShotsA[g][e][j].y));
                EXPECT_TRUE(Parked(world.FanShotsB[g][e][j].x, world.FanShotsB[g][e][j].y));
            }
        // The twin streams have as many slots per enemy as the rings, so one index serves both; a
        // change to either size must split this loop.
        for (int j = 0; j < RingShotsPerSlot; ++j) {
            for (int g = 0; g < RingGroups; ++g)
                EXPECT_TRUE(Parked(world.RingShots[g][e][j].x, world.RingShots[g][e][j].y));
            for (int s = 0; s < StreamCount; ++s)
                EXPECT_TRUE(Parked(world.TwinStreams[s][e][j].x, world.TwinStreams[s][e][j].y));
        }
        for (const DebrisParticle& p : world.Debris[e]) {
            EXPECT_TRUE(Parked(p.x, p.y));
            EXPECT_EQ(p.state, 0);
        }
    }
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
    for (const Whip& w : world.EnemyWhips)
        whipAtStart(w);
    for (const Whip& w : world.OptionWhips)
        whipAtStart(w);
    EXPECT_EQ(world.StageTime, 0);
}

TEST_F(WorldTest, ResetLeavesClockScrollKeysMotionAndRandomAlone) {
    world.FrameCount = 77;
    world.FarScroll = 12.5f;
    world.NearScroll = 700;
    world.KeyDown[VkSpace] = 1;
    world.KeyLatch[VkSpace] = 1;
    world.Enemies[5].moveTime = 300;
    world.Enemies[5].heading = 0.25f;
    // StageTime is the exception among these fields: it is set to 900 so that its return to 0 can
    // be seen.
    world.StageTime = 900;
    world.RandState = 12345;
    world.ShipWhips[3].originX = 7; // the other edition's
    ResetGame(world);
    EXPECT_FALSE(world.SecondEdition);
    EXPECT_EQ(world.FrameCount, 77);
    EXPECT_EQ(world.FarScroll, 12.5f);
    EXPECT_EQ(world.NearScroll, 700);
    EXPECT_EQ(world.KeyDown[VkSpace], 1);
    EXPECT_EQ(world.KeyLatch[VkSpace], 1);
    EXPECT_EQ(world.Enemies[5].moveTime, 300);
    EXPECT_EQ(world.Enemies[5].heading, 0.25f);
    EXPECT_EQ(world.RandState, 12345u);
    EXPECT_EQ(world.ShipWhips[3].originX, 7);
    EXPECT_EQ(world.StageTime, 0);
}

// A pass trusting a stale set would skip records in play.
TEST_F(WorldTest, ResetForgetsEveryParkedSet) {
    // The base-class reference limits the fill and the scan to the ParkedSets part of the world.
    // The scan goes byte by byte, so a set added there later is covered without a change here.
    ParkedSets& parked = world;
    std::memset(&parked, 0xFF, sizeof parked);
    ResetGame(world);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&parked);
    for (size_t i = 0; i < sizeof parked; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST_F(WorldTest, SecondEditionResetsShipWhipsInPlaceOfOptionWhips) {
    StartGame(true);
    for (const Whip& w : world.ShipWhips)
        EXPECT_TRUE(Parked(w.originX, w.originY));
    for (const Whip& w : world.OptionWhips)
        EXPECT_EQ(w.originX, 0); // the second edition has no option whips
}

// One row per frame: what the window procedure did before it, and what the
// frame's KeyPressedOnce(VkSpace) answers.
struct KeyStep {
    const char* events; // 'd' key-down message, 'u' key-up message
    bool fires;
};

// Messages are delivered in string order, which matters: "du" ends with the key up and "ud" with
// it down. A character other than 'd' counts as a key-up.
void Deliver(World& world, const char* events) {
    for (const char* e = events; *e; ++e)
        DeliverKey(world, VkSpace, *e == 'd' ? KeyAction::Down : KeyAction::Up);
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
    int frame = 0;
    // The rows share one world, so each answer depends on the rows before it, and inserting a row
    // can change later ones. A tap that begins and ends between two questions goes unreported, as
    // the "du" row shows.
    for (const KeyStep& s : steps) {
        Deliver(world, s.events);
        EXPECT_EQ(KeyPressedOnce(world, VkSpace), s.fires) << "frame " << frame;
        ++frame;
    }
}

TEST_F(WorldTest, KeyCodesOutsideTheTablesAreIgnored) {
    for (int vk : {-1, 256, 100000}) {
        DeliverKey(world, vk, KeyAction::Down);
        DeliverKey(world, vk, KeyAction::Up);
    }
    // The whole table is scanned because a code cut down to 8 bits would land on another key: 256
    // on key 0, -1 on key 255 and 100000 on key 160.
    for (int vk = 0; vk < 256; ++vk)
        ASSERT_EQ(world.KeyDown[vk] | world.KeyLatch[vk], 0) << vk;
}

TEST(Random, FollowsTheFixedSequence) {
    uint32_t state = RandStart;
    // These are the first values of rand() in the Windows C runtime with seed 1. Rand advances the
    // state it is given, so the order of the calls matters.
    const int first[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int v : first)
        EXPECT_EQ(Rand(state), v);
}

} // namespace
