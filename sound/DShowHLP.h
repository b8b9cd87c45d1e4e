// The sound manager: a table of named sounds, each read once at start-up
// and played by name on a channel of its own.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <string_view>

#include "sound/Mixer.h"
#include "sound/SoundPlayer.h"

namespace DShowHLP {

struct Sound;

} // namespace DShowHLP

// Where a looping sound's completion goes: the main window's event queue.
struct NotifyWindow {
    // Called from whichever thread saw the sound end: may only queue the
    // record for the window thread, which hands it to DShowHLP::OnGraphNotify.
    virtual void PostGraphNotify(DShowHLP::Sound* record) = 0;

protected:
    ~NotifyWindow() = default;
};

namespace DShowHLP {

struct Sound {
    Chunk* chunk = nullptr;
    int channel = 0;
    // Armed while looping: the window told when the sound ends. Read by the
    // mixer's thread, hence atomic.
    std::atomic<NotifyWindow*> events{nullptr};
};

// Names compare byte by byte, so case matters.
extern std::map<std::string, Sound, std::less<>> Sounds;

// Starts the manager on `mixer` (which must outlive Shutdown); false when no
// output device opened, in which case sounds still load and play silently.
bool Init(Mixer& mixer);
// The same on SDL_mixer (defined with the backend in platform/SdlMixer.cpp).
bool Init();
// Decodes `file` ('\' or '/' separated, relative to the current directory)
// under `name`. Throws the integer -1 when the file cannot be decoded or the
// name is taken (the table keeps the first sound), with the reason in `reason`.
void Load(const std::string& file, const std::string& name, std::string& reason);
void Load(const std::string& file, const std::string& name);
// Stops, rewinds and plays the sound once; with `loop` and a window it is
// played again each time it ends, until played without `loop`. Unknown names
// do nothing.
void Play(std::string_view name, bool loop, NotifyWindow* window);
// A completion posted by a looping sound. Anything but a record of the table
// is ignored without being read.
void OnGraphNotify(Sound* record);
// Stops and frees every sound, empties the table and closes the device.
void Shutdown();

} // namespace DShowHLP

// The game's SoundPlayer: plays through the manager.
class DShowPlayer final : public SoundPlayer {
public:
    void Play(std::string_view name, bool loop, NotifyWindow* window) override {
        DShowHLP::Play(name, loop, window);
    }
};
