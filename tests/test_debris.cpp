#include <cmath>

#include <gtest/gtest.h>

#include "game/AssetTable.h"
#include "game/Random.h"
#include "game/Sections.h"
#include "tests/WorldFixture.h"

namespace {

class DebrisTest : public WorldTest {
protected:
    // StageTime 0: no window is open and nothing moves, so the pass only draws
    // and bursts.
    void Pass() {
        world.StageTime = 0;
        RunEnemyPass(world, log, log);
    }
    void Burst(int slot, float x, float y) {
        Place(slot, x, y);
        world.Enemies[slot].hit = 1;
        Pass();
    }
    bool Parked(const DebrisParticle& p) {
        return p.x == ParkX && p.y == ParkY && p.vx == 0 && p.vy == 0 && p.state == 0 && p.age == 0;
    }
};

TEST_F(DebrisTest, BurstReleasesTwoHundredTwentyParticlesAndRemovesTheEnemy) {
    Burst(7, 300, 200);

    const EnemySlot& e = world.Enemies[7];
    EXPECT_EQ(e.state, 0);
    EXPECT_EQ(e.x, ParkX);
    EXPECT_EQ(e.hit, 0);
    EXPECT_EQ(e.dyingTime, 0);
    for (int j = 0; j < 220; ++j)
        ASSERT_EQ(world.Debris[7][j].state, 1) << j;
    EXPECT_TRUE(Parked(world.Debris[7][220]));

    // Four draws per spark, three per chunk, in order; the particle flies
    // once in its release frame. The fresh world drew from the first number.
    uint32_t rand = RandStart;
    for (int j = 0; j < 220; ++j) {
        const DebrisParticle& p = world.Debris[7][j];
        float vx, vy, x, y;
        if (j <= 160) {
            const int a = Rand(rand), b = Rand(rand), c = Rand(rand), d = Rand(rand);
            vx = static_cast<float>(a % 22 - b % 22 + 4);
            vy = static_cast<float>(c % 22 - d % 22 - 14);
            x = 322, y = 197;
            ASSERT_EQ(p.age, 1) << j;
        } else {
            const int f = Rand(rand), g = Rand(rand), h = Rand(rand);
            vx = static_cast<float>(f % 4 - g % 4);
            vy = static_cast<float>(h % 12 + 4);
            x = 315, y = 190;
            ASSERT_EQ(p.age, 0) << j;
        }
        ASSERT_EQ(p.vx, vx) << j;
        ASSERT_EQ(p.vy, vy) << j;
        ASSERT_EQ(p.x, x + vx) << j;
        ASSERT_EQ(p.y, y + vy) << j;
    }

    // The enemy is drawn first, then its 220 particles by kind.
    const auto bitmaps = log.Of(DrawCall::Bitmap);
    ASSERT_EQ(bitmaps.size(), 221u);
    EXPECT_EQ(bitmaps[0].src, FighterSprite);
    const struct {
        int index;
        RectF source;
        float size;
    } kinds[] = {{0, SparkASprite, 16},   {80, SparkASprite, 16}, {81, SparkBSprite, 16},
                 {160, SparkBSprite, 16}, {161, ChunkSprite, 30}, {219, ChunkSprite, 30}};
    for (const auto& k : kinds) {
        const DrawCall& d = bitmaps[1 + k.index];
        const DebrisParticle& p = world.Debris[7][k.index];
        EXPECT_EQ(d.src, k.source) << k.index;
        EXPECT_EQ(d.dst.left, p.x - k.size / 2) << k.index;
        EXPECT_EQ(d.dst.bottom, p.y + k.size / 2) << k.index;
    }

    // Gone from the next frame: only the particles are drawn.
    log.Clear();
    Pass();
    EXPECT_EQ(log.Of(DrawCall::Bitmap).size(), 220u);
}

// The release heights are rounded as written, (y + 22) - 25 and (y + 15) - 25;
// just above y 241 that is not y - 3 and y - 10.
TEST_F(DebrisTest, ReleaseHeightsAreRoundedStepByStep) {
    const float y = std::nextafter(241.0f, 300.0f);
    Burst(7, 300, y);
    const DebrisParticle& spark = world.Debris[7][0];
    const DebrisParticle& chunk = world.Debris[7][161];
    EXPECT_EQ(spark.y - spark.vy, 238);
    EXPECT_EQ(chunk.y - chunk.vy, 231);
}

TEST_F(DebrisTest, ParticlesAgeLeaveTheBoundsAndVanishOnTheShip) {
    struct Case {
        int index;
        DebrisParticle before;
        bool drawn;
        float stateAfter, ageAfter;
        bool parked;
    };
    const Case cases[] = {
        {10, {300, 300, 1, 1, 1, 98}, true, 1, 99, false},
        {10, {300, 300, 1, 1, 1, 99}, true, 0, 100, false},   // last frame shown
        {10, {300, 300, 1, 1, 0, 100}, false, 0, 100, false}, // waits where it stopped
        {200, {300, 300, 1, 1, 1, 500}, true, 1, 500, false}, // chunks do not age
        {10, {695, 300, 5, 0, 1, 0}, true, 0, 0, true},       // reaches x 700
        {10, {-95, 300, -4, 0, 1, 0}, true, 1, 1, false},     // x -99 still in
        {10, {300, 860, 0, 8, 1, 0}, true, 0, 0, true},       // reaches y 868
        {200, {300, 300, 0, 0, 0, 0}, false, 0, 0, false},    // not flying: stays put
        // The ship's box for debris: x 244 to 310, y 504 to 620.
        {10, {250, 510, 0, -3, 1, 0}, true, 0, 0, true},   // flies onto it
        {200, {244, 620, 0, 0, 0, 0}, false, 0, 0, true},  // still, but on its corner
        {200, {243, 620, 0, 0, 0, 0}, false, 0, 0, false}, // just beside it
    };
    for (const Case& c : cases) {
        StartGame(false);
        world.PlayerX = 260, world.PlayerY = 520;
        world.Debris[3][c.index] = c.before;
        log.Clear();
        Pass();
        const DebrisParticle& p = world.Debris[3][c.index];
        EXPECT_EQ(log.calls.size(), c.drawn ? 1u : 0u) << c.index << " at " << c.before.x;
        if (c.parked) {
            EXPECT_TRUE(Parked(p)) << c.index << " at " << c.before.x << ", " << c.before.y;
            continue;
        }
        EXPECT_EQ(p.x, c.before.x + (c.before.state == 1 ? c.before.vx : 0));
        EXPECT_EQ(p.state, c.stateAfter) << c.index << " age " << c.before.age;
        EXPECT_EQ(p.age, c.ageAfter) << c.index << " age " << c.before.age;
    }
}

TEST_F(DebrisTest, HitSoundsOncePerBurstInTheSecondEditionOnly) {
    for (bool second : {false, true}) {
        StartGame(second);
        Burst(4, 300, 200);
        Burst(5, 300, 200);
        EXPECT_EQ(log.sounds, std::vector<std::string>(second ? 2 : 0, "hit")) << second;
        log.Clear();
    }
}

// What the burst has done when the sound starts: particle 0 released and
// drawn after the enemy, particle 1 not yet released.
TEST_F(DebrisTest, SecondEditionHitSoundsBetweenTheFirstAndSecondParticle) {
    struct Probe : SoundPlayer {
        const CallLog* log = nullptr;
        const World* world = nullptr;
        int plays = 0;
        size_t drawnBefore = 0;
        float first = -1, second = -1;
        void Play(std::string_view) override {
            ++plays;
            drawnBefore = log->calls.size();
            first = world->Debris[6][0].state;
            second = world->Debris[6][1].state;
        }
    } probe;
    probe.log = &log;
    probe.world = &world;
    StartGame(true);
    Place(6, 300, 200);
    world.Enemies[6].hit = 1;
    world.StageTime = 0;
    RunEnemyPass(world, log, probe);
    ASSERT_EQ(probe.plays, 1);
    EXPECT_EQ(probe.drawnBefore, 2u);
    EXPECT_EQ(probe.first, 1);
    EXPECT_EQ(probe.second, 0);
}

} // namespace
