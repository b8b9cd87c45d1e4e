// The frame timer's filter with an injected clock, its schedule, and the
// merging of paint requests.
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/FrameClock.h"

namespace {

uint32_t Now = 0;
uint32_t FakeClock() {
    return Now;
}

int Posts = 0;
bool PostAccepted = true;
bool CountPost() {
    ++Posts;
    return PostAccepted;
}

class FrameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        Posts = 0;
        PostAccepted = true;
        WindowInactive = 0;
    }
    void TearDown() override { WindowInactive = 0; }

    // A tick at `time`; true when it asked for a paint. Each asked-for paint
    // is taken at once, so requests never merge here.
    bool Tick(uint32_t time) {
        int before = Posts;
        Now = time;
        OnFrameTimer(&FakeClock, requests);
        requests.Begin();
        return Posts > before;
    }

    PaintRequests requests{&CountPost};
};

TEST_F(FrameClockTest, TicksUnderTenMillisecondsApartAreDropped) {
    struct Case {
        uint32_t time;
        bool paints;
    };
    const Case cases[] = {
        {1033, true},        {1042, false}, // 9 ms: dropped, yet the clock moves on
        {1052, true},        {1085, true},  // 10 ms is enough
        {1085, false},                      // the same millisecond
        {0xFFFFFFF8, true},                 // far later
        {0x00000006, true},                 // 14 ms across the wrap
        {0x0000000A, false},
    };
    LastTickTime = 1000;
    for (const Case& c : cases)
        EXPECT_EQ(Tick(c.time), c.paints) << "tick at " << c.time;
}

TEST_F(FrameClockTest, NoFramesWhileInactive) {
    LastTickTime = 0;
    WindowInactive = 1;
    EXPECT_FALSE(Tick(33));
    EXPECT_FALSE(Tick(66));
    WindowInactive = 0;
    EXPECT_TRUE(Tick(99));
    EXPECT_EQ(LastTickTime.load(), 99u);
}

// Ticks keep to a grid of periods from the first, whenever each one came,
// until one is a whole period late.
TEST(FrameSchedule, TicksStayOnTheirGridUntilAWholePeriodLate) {
    struct Case {
        uint32_t due, came, next;
    };
    const Case cases[] = {
        {1000, 1000, 1033},             // on time
        {1000, 1004, 1033},             // late: the next is still on the grid
        {1000, 1032, 1033},             // the last millisecond before a period
        {1000, 1033, 1066},             // a whole period late: again from here
        {1000, 1500, 1533},             // a stall: once, then on from it
        {1000, 999, 1033},              // a millisecond early
        {0xFFFFFFF0, 0xFFFFFFF9, 0x11}, // across the clock's wrap
        {0xFFFFFFF0, 0x00000020, 0x41}, // late by a period across it
    };
    for (const Case& c : cases)
        EXPECT_EQ(FollowingTick(c.due, c.came), c.next) << "due " << c.due << ", came " << c.came;
}

TEST_F(FrameClockTest, RequestsMergeUntilThePaintBegins) {
    requests.Request();
    requests.Request();
    requests.Request();
    EXPECT_EQ(Posts, 1);
    requests.Begin();
    requests.Request();
    EXPECT_EQ(Posts, 2);
}

TEST_F(FrameClockTest, ARequestThatCouldNotBeQueuedIsNotLost) {
    PostAccepted = false;
    requests.Request();
    PostAccepted = true;
    requests.Request();
    EXPECT_EQ(Posts, 2);
}

// The real timer: its first tick comes at once, not one period after the
// start; compared with the gap to the second, so a slow machine cannot fake it.
std::atomic<int> TimerPosts{0};
std::atomic<uint32_t> PostTimes[2];
bool StampPost() {
    const int n = TimerPosts.fetch_add(1);
    if (n < 2)
        PostTimes[n] = SDL_GetTicks();
    return true;
}

TEST(FrameTimer, TheFirstTickIsDueAtOnce) {
    ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0) << SDL_GetError();
    PaintRequests requests(&StampPost);
    const uint32_t start = SDL_GetTicks();
    const int timer = StartFrameTimer(requests);
    ASSERT_NE(timer, 0) << SDL_GetError();
    for (int wait = 0; wait < 200 && TimerPosts < 2; ++wait) {
        SDL_Delay(5);
        requests.Begin(); // the paint takes each request
    }
    SDL_RemoveTimer(timer);
    SDL_Quit();
    ASSERT_GE(TimerPosts.load(), 2);
    const uint32_t first = PostTimes[0] - start, gap = PostTimes[1] - PostTimes[0];
    EXPECT_LT(first, gap) << "first tick after " << first << " ms, the next " << gap << " ms later";
    EXPECT_GE(gap, MinTickGapMs);
}

} // namespace
