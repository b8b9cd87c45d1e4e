// How the game plays sound: by name, through the sound manager. The game core
// sees only this header; the real manager and the trace recorder implement it.
#pragma once

#include <string_view>

// Where a looping sound's completion is reported (the main window). The game
// itself never loops and always passes null.
struct NotifyWindow;

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Stops and rewinds the named sound, then plays it; an unknown name does nothing.
    virtual void Play(std::string_view name, bool loop, NotifyWindow* window) = 0;
};
