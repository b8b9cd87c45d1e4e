// The few mixer operations the sound manager needs: decode a file once, play
// a decoded sound on a channel of its own, and stop it. The SDL_mixer backend lives in platform/; tests use a fake.
#pragma once

#include <cstdint>
#include <string>

namespace DShowHLP {

struct Chunk; // a decoded sound, owned by the mixer

class Mixer {
public:
    virtual ~Mixer() = default;

    // Opens the output device; false when there is none. Decode still works
    // afterwards, and playing is then silent.
    virtual bool Open() = 0;
    virtual void Close() = 0;

    // Reads and checks a whole file, and decodes it, or keeps it to decode as
    // it plays; null with the reason when it cannot be read or decoded.
    virtual Chunk* Decode(const std::string& file, std::string& reason) = 0;
    virtual void Free(Chunk* chunk) = 0;

    // Makes sure channels 0 to count - 1 exist.
    virtual void ReserveChannels(int count) = 0;
    // Plays the chunk once on the channel from `fromMs` into it (0: its
    // start), cutting off what played there. Past its end, nothing plays.
    virtual void PlayOnce(int channel, Chunk* chunk, uint32_t fromMs) = 0;
    virtual void Halt(int channel) = 0;
};

} // namespace DShowHLP
