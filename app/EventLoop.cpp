#include "app/EventLoop.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>

#include "app/Paint.h"
#include "app/TestPad.h"
#include "game/World.h"

const unsigned StartupDecodeThreads = 4;

namespace {

// Test hook, not for players: VX_TEST_DEVICE_LOSS=N makes the device report a
// loss at the end of the N-th frame, so the windowed test sees the device
// resources rebuilt from the kept frames.
long DeviceLossFrame() {
    const char* value = std::getenv("VX_TEST_DEVICE_LOSS");
    return value ? std::strtol(value, nullptr, 10) : 0;
}

} // namespace

bool RunEventLoop(WindowContext& context, const AfterEvent& afterEvent, std::string& error) {
    SDL_TimerID timer = StartFrameTimer(context.requests);
    if (timer == 0) {
        error = SDL_GetError();
        return false;
    }
    const long lossFrame = DeviceLossFrame();
    TestPad testPad;
    SDL_Event event;
    for (bool more = true; more && SDL_WaitEvent(&event);) {
        const int64_t taken = SteadyNs();
        if (event.type == PaintEvent)
            testPad.BeforeFrame(context, ShellWorld().FrameCount + 1);
        const int32_t framesBefore = ShellWorld().FrameCount;
        if (WndProc(context, event) == Dispatch::Quit)
            break;
        more = afterEvent(framesBefore, taken);
        if (lossFrame > 0 && ShellWorld().FrameCount == lossFrame - 1 && event.type == PaintEvent)
            context.device.ForceLoss();
    }
    SDL_RemoveTimer(timer);
    return true;
}
