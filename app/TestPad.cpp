/*
 * Plays scripted gamepad input into the game. The constructor parses the whole script before it
 * attaches a virtual pad, and BeforeFrame then applies the steps that have come due and hands the
 * resulting controller events straight to WndProc. A null joystick_ means the hook is off, so a
 * missing or rejected script leaves BeforeFrame with nothing to do.
 */
#include "app/TestPad.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/WindowProc.h"

namespace {

bool ControlOf(const std::string& name, bool& axis, int& control) {
    struct Name {
        const char* name;
        bool axis;
        int control;
    };
    static const Name names[] = {
        {"left", false, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
        {"right", false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
        {"up", false, SDL_CONTROLLER_BUTTON_DPAD_UP},
        {"down", false, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {"a", false, SDL_CONTROLLER_BUTTON_A},
        {"stickx", true, SDL_CONTROLLER_AXIS_LEFTX},
        {"sticky", true, SDL_CONTROLLER_AXIS_LEFTY},
    };
    for (const Name& n : names)
        if (name == n.name) {
            axis = n.axis;
            control = n.control;
            return true;
        }
    return false;
}

} // namespace

TestPad::TestPad() {
    const char* script = std::getenv("VX_TEST_GAMEPAD");
    if (!script || !*script || !SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        return;
    std::istringstream in(script);
    std::string part;
    while (std::getline(in, part, ';')) {
        std::istringstream words(part);
        Step step{};
        std::string name;
        // One bad step drops the whole script. Frames may repeat but not go down, because
        // BeforeFrame only walks forward: "10 a 1; 5 a 0" is refused. A blank after a final ';'
        // also counts as a step, one without words.
        if (!(words >> step.frame >> name >> step.value) ||
            !ControlOf(name, step.axis, step.control) ||
            (!steps_.empty() && step.frame < steps_.back().frame)) {
            std::fprintf(stderr, "stgame: VX_TEST_GAMEPAD: cannot read '%s'\n", part.c_str());
            steps_.clear();
            return;
        }
        steps_.push_back(step);
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "VX test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    joystick_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!joystick_)
        std::fprintf(stderr, "stgame: VX_TEST_GAMEPAD: no virtual pad: %s\n", SDL_GetError());
}

TestPad::~TestPad() {
    // SDL closes joysticks itself when the subsystem shuts down, so the handle is closed here only
    // while that still runs.
    if (joystick_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        SDL_JoystickClose(joystick_);
}

void TestPad::BeforeFrame(WindowContext& window, long frame) {
    if (!joystick_ || next_ >= steps_.size() || steps_[next_].frame > frame)
        return;
    for (; next_ < steps_.size() && steps_[next_].frame <= frame; ++next_) {
        const Step& s = steps_[next_];
        if (s.axis)
            SDL_JoystickSetVirtualAxis(joystick_, s.control, static_cast<Sint16>(s.value));
        else
            SDL_JoystickSetVirtualButton(joystick_, s.control, static_cast<Uint8>(s.value));
    }
    // The values set above wait in the virtual pad until this update, so a press and release due
    // in the same call cancel out.
    SDL_JoystickUpdate();
    SDL_PumpEvents();
    SDL_Event events[64];
    // Takes controller events alone, up to 64; the others stay queued for the event loop.
    const int n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION,
                                 SDL_CONTROLLERDEVICEREMAPPED);
    for (int i = 0; i < n; ++i)
        WndProc(window, events[i]);
}
