// Test hook, not for players: VX_TEST_GAMEPAD="FRAME CONTROL VALUE; ..."
// plugs in a virtual gamepad (SDL's virtual joystick) and sets its controls
// just before the given frames, so that a windowed test can drive the game
// with a pad exactly as a key input file drives the trace tool. Controls:
// left, right, up, down, a (buttons, 0 or 1), stickx, sticky (axis values).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

struct WindowContext;

class TestPad {
public:
    // Does nothing without the variable; a bad script is told on stderr.
    TestPad();
    ~TestPad();
    // Before the paint that runs frame `frame`: the script's changes up to
    // it, their controller events delivered at once.
    void BeforeFrame(WindowContext& window, long frame);

private:
    struct Step {
        long frame;
        bool axis;
        int control, value;
    };
    std::vector<Step> steps_;
    size_t next_ = 0;
    SDL_Joystick* joystick_ = nullptr;
};
