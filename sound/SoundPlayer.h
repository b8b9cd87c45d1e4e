// How the game plays sound: by name, through the sound manager. The game core
// sees only this header; the real manager and the trace recorder implement it.
#pragma once

#include <string_view>

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Stops and rewinds the named sound, then plays it once; an unknown name
    // does nothing. Nothing in the game loops: music too plays once per cue.
    virtual void Play(std::string_view name) = 0;
};
