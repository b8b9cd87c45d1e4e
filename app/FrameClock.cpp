#include "app/FrameClock.h"

std::atomic<int32_t> WindowInactive{0};
std::atomic<uint32_t> LastTickTime{0};

void OnFrameTimer(MillisecondClock clock, PaintRequests& requests) {
    uint32_t now = clock();
    uint32_t elapsed = now - LastTickTime.exchange(now);
    if (elapsed < MinTickGapMs)
        return;
    if (WindowInactive.load())
        return;
    requests.Request();
}
