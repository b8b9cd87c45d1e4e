// The frames until the window closes: the frame clock asking for paints and
// the window's events dispatched. One file per platform: EventLoop.cpp blocks
// in SDL's event loop under SDL's timer; EventLoopWeb.cpp runs the same clock
// rules from the browser's animation frames, which never block.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "app/WindowProc.h"

// The steady clock in nanoseconds.
inline int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What follows each event: given FrameCount from before it and the steady
// clock (ns) as the loop took it, whether to go on (a benchmark's probe ends
// the loop).
using AfterEvent = std::function<bool(int32_t framesBefore, int64_t takenNs)>;

// Runs the frame clock and the events, the first frame having been drawn.
// Returns true once the window was closed, false with the reason when the
// clock cannot start. In the browser it does not return: the page runs the
// frames from then on, over the caller's stack, which is never unwound.
bool RunEventLoop(WindowContext& window, const AfterEvent& afterEvent, std::string& error);

// How many threads may decode the start-up files: none in the browser, whose
// page runs without them.
extern const unsigned StartupDecodeThreads;
