// Gamepads through SDL's game controller API, hot-plugged. The d-pad and the
// left stick are the arrow keys, the south face button the space bar: each
// change goes to the key sink it is given as those virtual keys (the window
// sends them by the keyboard's road), so the game and its recordings cannot
// tell them apart.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "game/Keys.h"

// A stick closer to its centre than this (of 32767) counts as centred.
constexpr int StickDeadZone = 12000;

// The keys one pad holds: a bit per entry of PadKeyCodes.
constexpr int PadKeyCodes[] = {VkLeft, VkUp, VkRight, VkDown, VkSpace};
constexpr int PadKeyCount = 5;

struct PadInput {
    bool left = false, up = false, right = false, down = false, south = false; // buttons
    int stickX = 0, stickY = 0;                                                // -32768 to 32767
};
uint8_t PadKeysOf(const PadInput& input);

class Gamepads {
public:
    ~Gamepads();
    // Controller events: plugged in, pulled out, buttons and axes.
    void OnEvent(KeyEventSink& keys, const SDL_Event& event);
    size_t Count() const { return pads_.size(); }
    // Whether some pad holds the key `vk` now.
    bool Holds(int vk) const;
    // Reads every pad again and delivers what changed, as at focus-in.
    void Update(KeyEventSink& keys);
    // The page's touch controls, one more pad (the browser).
    void SetTouch(KeyEventSink& keys, const PadInput& input);

private:
    struct Pad {
        SDL_JoystickID id;
        SDL_GameController* controller;
    };
    std::vector<Pad> pads_;
    uint8_t held_ = 0; // the keys all pads together hold now
    PadInput touch_;
};
