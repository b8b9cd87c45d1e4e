// The window's events: keyboard tables, activation, paints, sound notices.
#pragma once

#include <SDL.h>

#include <string>

#include "app/FrameClock.h"
#include "gfx/Device.h"
#include "sound/DShowHLP.h"

// The two private events, registered by RegisterWindowEvents.
extern uint32_t PaintEvent;       // one per merged paint request
extern uint32_t GraphNotifyEvent; // user.data1: the DShowHLP::Sound that ended

// False when SDL has no user events left.
bool RegisterWindowEvents();
// Queues one paint (the PaintRequests poster).
bool PostPaintEvent();
// The main window as the sound manager's notification window.
NotifyWindow& MainWindowNotify();

// The virtual-key code of a key, 0 for keys the tables do not track.
int VirtualKeyOf(SDL_Keycode key);

struct WindowContext {
    RenderDevice& device;
    SoundPlayer& sound;
    PaintRequests& requests;
    std::string paintError; // the last reason no device could be made
};

enum class Dispatch { Continue, Quit };

Dispatch WndProc(WindowContext& window, const SDL_Event& event);
