// The 33 ms frame clock. Its ticks come on the timer's own thread; all it does
// there is read the clock and ask the window thread for a paint.
#pragma once

#include <atomic>
#include <cstdint>

// 1 while the window is not active (focus lost or minimised): no frames are
// asked for then. Written by the window thread, read by the timer thread.
extern std::atomic<int32_t> WindowInactive;
// 1 while the player has paused the game: no frames either, as if inactive.
extern std::atomic<int32_t> GamePaused;
// The clock at the previous tick. The unsigned difference makes the counter's
// wrap harmless.
extern std::atomic<uint32_t> LastTickTime;

constexpr uint32_t FramePeriodMs = 33;
constexpr uint32_t MinTickGapMs = 10;

// Paint requests merge like invalidations: while one is queued, more requests
// add nothing, so a slow paint never piles up frames.
class PaintRequests {
public:
    // `post` queues one paint for the window thread; false if it could not.
    explicit PaintRequests(bool (*post)()) : post_(post) {}

    // Any thread.
    void Request() {
        if (!pending_.exchange(true) && !post_())
            pending_.store(false);
    }
    // The window thread, as a paint begins: from here on a request queues the next one.
    void Begin() { pending_.store(false); }

private:
    bool (*post_)();
    std::atomic<bool> pending_{false};
};

using MillisecondClock = uint32_t (*)();

// The clock's schedule, as a periodic timer keeps it: ticks due every
// FramePeriodMs from the first, not from whenever each one came. Given when
// the tick due at `due` came (`now`), the next one's due time; a tick late by
// a whole period or more starts the schedule again from it: no catching up.
uint32_t FollowingTick(uint32_t due, uint32_t now);

// One tick: drops it when it comes under MinTickGapMs after the previous one
// or while the window is inactive, and asks for a paint otherwise.
void OnFrameTimer(MillisecondClock clock, PaintRequests& requests);

// Starts the periodic timer on SDL's timer thread; its first tick is due at
// once, the next ones on FollowingTick's schedule. Returns 0 when it cannot start.
// `requests` must outlive the timer.
int StartFrameTimer(PaintRequests& requests);
