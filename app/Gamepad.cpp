/*
 * Turns controllers and the page's touch controls into presses and releases of the game's keys.
 * OnEvent keeps the list of open controllers in step with plugging in and pulling out, and
 * SetTouch stores the touch state. Both end in Update, which reads the current state afresh,
 * merges it into one bit mask and sends the sink the bits that differ from held_.
 */
#include "app/Gamepad.h"

#include <cstdio>
#include <cstdlib>

// Bit k stands for PadKeyCodes[k], so the order of the entries below must stay that of
// PadKeyCodes. The dead zone's edge counts as pushed: stickX -12000 with south held gives bits 0
// and 4, which is 17, while -11999 adds nothing. A diagonal sets two bits.
uint8_t PadKeysOf(const PadInput& in) {
    const bool keys[PadKeyCount] = {
        in.left || in.stickX <= -StickDeadZone, in.up || in.stickY <= -StickDeadZone,
        in.right || in.stickX >= StickDeadZone, in.down || in.stickY >= StickDeadZone, in.south};
    uint8_t bits = 0;
    for (int k = 0; k < PadKeyCount; ++k)
        bits |= keys[k] ? 1 << k : 0;
    return bits;
}

Gamepads::~Gamepads() {
    // After SDL_Quit the controllers are gone already.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        for (Pad& pad : pads_)
            SDL_GameControllerClose(pad.controller);
}

void Gamepads::OnEvent(KeyEventSink& keys, const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // For an added device `which` is a device index, while for a removed one it is the
            // instance id; the list is therefore keyed by the id asked from the opened controller.
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (!controller)
                return;
            const SDL_JoystickID id =
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            // SDL counts opens of the same controller, so closing here undoes the second open and
            // leaves the listed one usable.
            for (const Pad& pad : pads_)
                if (pad.id == id) {
                    SDL_GameControllerClose(controller); // one open is enough
                    return;
                }
            pads_.push_back(Pad{id, controller});
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            for (size_t i = 0; i < pads_.size(); ++i)
                if (pads_[i].id == event.cdevice.which) {
                    SDL_GameControllerClose(pads_[i].controller);
                    pads_.erase(pads_.begin() + static_cast<long>(i));
                    break;
                }
            break;
        // The event's own values are not used; it is just the cue for Update to read the pads.
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            break;
        default:
            return;
    }
    Update(keys);
}

// Answers from the mask of the last Update without asking SDL; a key that is not in PadKeyCodes
// gives false.
bool Gamepads::Holds(int vk) const {
    for (int k = 0; k < PadKeyCount; ++k)
        if (PadKeyCodes[k] == vk)
            return (held_ & (1 << k)) != 0;
    return false;
}

// Only changes are delivered, once for all pads: a key held on two pads is
// let go when the last lets go.
void Gamepads::SetTouch(KeyEventSink& keys, const PadInput& input) {
    touch_ = input;
    Update(keys);
}

void Gamepads::Update(KeyEventSink& keys) {
    uint8_t now = PadKeysOf(touch_);
    for (const Pad& pad : pads_) {
        SDL_GameController* c = pad.controller;
        // A pad being pulled out holds nothing. SDL recentres its axes on
        // the first value it saw, which in a browser is the first move.
        if (!SDL_GameControllerGetAttached(c))
            continue;
        PadInput in;
        in.left = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0;
        in.up = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0;
        in.right = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0;
        in.down = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0;
        in.south = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A) != 0;
        in.stickX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        in.stickY = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
        now |= PadKeysOf(in);
    }
    const uint8_t changed = now ^ held_;
    // Stored before the sink is called, so Holds already gives the new state from inside
    // KeyChanged.
    held_ = now;
    for (int k = 0; k < PadKeyCount; ++k)
        if (changed & (1 << k))
            keys.KeyChanged(PadKeyCodes[k], (now & (1 << k)) != 0);
}
