// The frames until the window closes: the frame clock asking for paints and
// the window's events dispatched. One file per platform: EventLoop.cpp blocks
// in SDL's event loop under SDL's timer; EventLoopWeb.cpp runs the same clock
// rules from the browser's animation frames, which never block.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/WindowProc.h"

// Runs the frame clock and the events, the first frame having been drawn.
// `afterEvent`, given FrameCount from before each event, says whether to go
// on (a benchmark's probe ends the loop). Returns true once the window was
// closed, false with the reason when the clock cannot start. In the browser
// it does not return: the page runs the frames from then on, over the
// caller's stack, which is never unwound.
bool RunEventLoop(WindowContext& window, const std::function<bool(int32_t)>& afterEvent,
                  std::string& error);

// How many threads may decode the start-up files: none in the browser, whose
// page runs without them.
extern const unsigned StartupDecodeThreads;
