// Even frame pacing on a renderer whose cost varies from frame to frame
// (software GL above all). Each frame reaches the screen at the same delay
// after its paint began: the recent peak of the drawing time, so a heavy
// frame after light ones no longer lands late against its neighbours. The
// delay rises at once to a new peak and sinks slowly after it, so light
// stretches of the stage get their latency back within a few seconds.
#pragma once

#include <algorithm>

class PresentPacer {
public:
    // Above this the frame would crowd the next 33 ms tick: such frames go
    // out as soon as they are drawn.
    static constexpr double MaxDelayMs = 24;
    static constexpr double MarginMs = 1; // over the peak, for the swap's own jitter
    static constexpr double SinkPerFrameMs = 0.1;

    // The frame's drawing took `drawnMs` since its paint began; returns how
    // long to hold it before the present.
    double Hold(double drawnMs) {
        const double hold = std::max(0.0, delay_ - drawnMs);
        delay_ = std::min(MaxDelayMs, std::max(drawnMs + MarginMs, delay_ - SinkPerFrameMs));
        return hold;
    }

private:
    double delay_ = 0;
};
