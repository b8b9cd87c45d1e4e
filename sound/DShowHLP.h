// The sound manager: a table of named sounds, each read once at start-up
// and played by name on a channel of its own.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "sound/Mixer.h"
#include "sound/SoundPlayer.h"

namespace DShowHLP {

struct Sound {
    Chunk* chunk = nullptr;
    int channel = 0;
};

// Names compare byte by byte, so case matters.
extern std::map<std::string, Sound, std::less<>> Sounds;

// Starts the manager on `mixer` (which must outlive Shutdown); false when no
// output device opened, in which case sounds still load and play silently.
bool Init(Mixer& mixer);
// Decodes `file` ('\' or '/' separated, relative to the current directory)
// under `name`. Throws the integer -1 when the file cannot be decoded or the
// name is taken (the table keeps the first sound), with the reason in `reason`.
void Load(const std::string& file, const std::string& name, std::string& reason);
void Load(const std::string& file, const std::string& name);
// Stops, rewinds and plays the sound once. Unknown names do nothing.
void Play(std::string_view name);
// The same from `fromMs` into the sound: music picked up where it would be.
void PlayFrom(std::string_view name, uint32_t fromMs);
// Stops every sound; the table stays.
void StopAll();
// Stops and frees every sound, empties the table and closes the device.
void Shutdown();

} // namespace DShowHLP

// The game's SoundPlayer: plays through the manager.
class DShowPlayer final : public SoundPlayer {
public:
    void Play(std::string_view name) override { DShowHLP::Play(name); }
};
