// The window's events: keyboard tables, activation, paints.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "app/FrameClock.h"
#include "app/Paint.h"
#include "game/Keys.h"
#include "gfx/Device.h"
#include "platform/HeldKeys.h"
#include "sound/DShowHLP.h"

// The private event, registered by RegisterWindowEvents: one per merged
// paint request.
extern uint32_t PaintEvent;

// False when SDL has no user events left.
bool RegisterWindowEvents();
// Queues one paint (the PaintRequests poster).
bool PostPaintEvent();

// The virtual-key code of a key, 0 for keys the tables do not track. The
// number pad's arrows steer while NumLock is off.
int VirtualKeyOf(const SDL_Keysym& key);

class Comforts;
class Gamepads;
class ReplayRun;

struct WindowContext {
    RenderDevice& device;
    SoundPlayer& sound;
    PaintRequests& requests;
    std::string paintError = {}; // the last reason no device could be made
    KeyEventSink* keyEvents = nullptr;
    FrameObserver* frames = nullptr;
    bool keyboardIgnored = false; // a replay: the keys leave the tables alone
    // The keys physically down at focus-in, asked of the window system (SDL's
    // own state has forgotten them); tests put their own keyboard here.
    const Uint8* (*keyboardState)(SDL_Window* window, int* count) = &HeldKeyboardState;
    // Key-ups not yet applied: SDL makes up a release of every held key just
    // before it reports a focus loss, and only the next event tells.
    std::vector<SDL_KeyboardEvent> heldUps = {};
    // Where nothing says at focus-in which keys are held (the browser), the
    // keys down when the focus went wait for their next event, from then.
    std::vector<int> inDoubt = {};
    Uint32 doubtSince = 0;
    // LastKeyDownRepeated in the game; tests put their own here.
    bool (*keyRepeated)(int vk) = &LastKeyDownRepeated;
    // Pause, volume, fullscreen and the like; their keys never reach the tables.
    Comforts* comforts = nullptr;
    Gamepads* gamepads = nullptr;
    // A replay's controls; their keys, too, never reach the tables.
    ReplayRun* replay = nullptr;
};

// A key event from elsewhere than the keyboard (a gamepad), by the same road
// as the keyboard's: the tables, then the key-event sink.
void DeliverWindowKey(WindowContext& window, int vk, bool down);

// The same as a sink, for what hands key changes on (the gamepads).
class WindowKeys final : public KeyEventSink {
public:
    explicit WindowKeys(WindowContext& window) : window_(window) {}
    void KeyChanged(int vk, bool down) override { DeliverWindowKey(window_, vk, down); }

private:
    WindowContext& window_;
};

enum class Dispatch { Continue, Quit };

Dispatch WndProc(WindowContext& window, const SDL_Event& event);
