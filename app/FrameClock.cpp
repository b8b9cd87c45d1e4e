#include "app/FrameClock.h"

#include <SDL.h>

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

namespace {

uint32_t Ticks() {
    return SDL_GetTicks();
}

Uint32 FrameTimerTick(Uint32, void* requests) {
    OnFrameTimer(&Ticks, *static_cast<PaintRequests*>(requests));
    return FramePeriodMs; // the first call's interval is 0
}

} // namespace

int StartFrameTimer(PaintRequests& requests) {
    // The tick due now must not fall to the 10 ms filter, whichever of it and
    // this line comes first.
    LastTickTime.store(SDL_GetTicks() - FramePeriodMs);
    return SDL_AddTimer(0, &FrameTimerTick, &requests);
}
