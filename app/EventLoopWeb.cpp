#include <SDL.h>
#include <emscripten.h>

#include <cstdint>

#include "app/EventLoop.h"
#include "app/Page.h"
#include "app/Paint.h"
#include "game/World.h"

const unsigned StartupDecodeThreads = 0;

namespace {

uint32_t Ticks() {
    return SDL_GetTicks();
}

// The timer's schedule (FollowingTick) without its thread: each tick taken
// at the first animation frame at or after it is due (up to a millisecond
// early: the clock counts whole ones). A stalled or hidden page's late tick
// is taken once and the schedule starts again from it. The ticks then go
// through the timer's own rules (OnFrameTimer), and paints merge as they do
// there.
uint32_t NextTick = 0;
AfterEvent AfterEachEvent;

void AnimationFrame(void* arg) {
    auto& context = *static_cast<WindowContext*>(arg);
    const uint32_t now = Ticks();
    const int32_t late = static_cast<int32_t>(now - NextTick);
    if (late >= -1) {
        NextTick = FollowingTick(NextTick, now);
        OnFrameTimer(&Ticks, context.requests);
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        const int64_t taken = SteadyNs();
        // The page may keep the paint times: as each paint starts, so they
        // show the clock rather than how long drawing took.
        if (event.type == PaintEvent)
            EM_ASM({
                if (Module["onPaint"])
                    Module["onPaint"]();
            });
        const int32_t framesBefore = ShellWorld().FrameCount;
        const Dispatch dispatch = WndProc(context, event);
        // And the frame it drew, while the canvas still holds it (the browser
        // shows it, and clears it, only when this callback returns).
        if (ShellWorld().FrameCount != framesBefore)
            EM_ASM(
                {
                    if (Module["onFrame"])
                        Module["onFrame"]($0);
                },
                ShellWorld().FrameCount);
        if (dispatch == Dispatch::Quit || !AfterEachEvent(framesBefore, taken)) {
            // A page cannot close itself: it says the game has ended.
            emscripten_cancel_main_loop();
            EM_ASM({
                if (Module["onQuit"])
                    Module["onQuit"]();
            });
            return;
        }
    }
}

} // namespace

bool RunEventLoop(WindowContext& context, const AfterEvent& afterEvent, std::string&) {
    AfterEachEvent = afterEvent;
    ConnectPage(context);
    // The first tick is due at once, past the 10 ms filter.
    NextTick = Ticks();
    LastTickTime.store(NextTick - FramePeriodMs);
    // 0: on the browser's animation frames, which stop while the tab is hidden.
    emscripten_set_main_loop_arg(&AnimationFrame, &context, 0, 1);
    return true;
}
