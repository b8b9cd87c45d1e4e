#include "app/FrameClock.h"

#include <SDL.h>

#include <algorithm>

std::atomic<int32_t> WindowInactive{0};
std::atomic<int32_t> GamePaused{0};
std::atomic<uint32_t> LastTickTime{0};

void OnFrameTimer(MillisecondClock clock, PaintRequests& requests) {
    uint32_t now = clock();
    uint32_t elapsed = now - LastTickTime.exchange(now);
    if (elapsed < MinTickGapMs)
        return;
    if (WindowInactive.load() || GamePaused.load())
        return;
    requests.Request();
}

uint32_t FollowingTick(uint32_t due, uint32_t now) {
    const int32_t late = static_cast<int32_t>(now - due);
    return late >= static_cast<int32_t>(FramePeriodMs) ? now + FramePeriodMs : due + FramePeriodMs;
}

namespace {

uint32_t Ticks() {
    return SDL_GetTicks();
}

// When the tick being run was due. SDL counts each next interval from when it
// ran the last one, so a late tick would push every later one back.
uint32_t TickDue = 0;

Uint32 FrameTimerTick(Uint32, void* requests) {
    const uint32_t now = SDL_GetTicks();
    OnFrameTimer(&Ticks, *static_cast<PaintRequests*>(requests));
    TickDue = FollowingTick(TickDue, now);
    // Never 0, which would stop the timer.
    return std::max<uint32_t>(1, TickDue - now);
}

} // namespace

int StartFrameTimer(PaintRequests& requests) {
    // The tick due now must not fall to the 10 ms filter, whichever of it and
    // this line comes first.
    TickDue = SDL_GetTicks();
    LastTickTime.store(TickDue - FramePeriodMs);
    return SDL_AddTimer(0, &FrameTimerTick, &requests);
}
