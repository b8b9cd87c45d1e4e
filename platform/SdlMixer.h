// The sound manager's mixer on SDL_mixer: every sound decoded whole at load
// and played on a channel of its own.
#pragma once

#include <string>

#include "sound/Mixer.h"

class SdlMixer final : public DShowHLP::Mixer {
public:
    // Frames per mixer buffer: small, so that effects are not late.
    static constexpr int BufferFrames = 1024;

    bool Open() override;
    void Close() override;
    DShowHLP::Chunk* Decode(const std::string& file, std::string& reason) override;
    void Free(DShowHLP::Chunk* chunk) override;
    void ReserveChannels(int count) override;
    void PlayOnce(int channel, DShowHLP::Chunk* chunk) override;
    void Halt(int channel) override;
    bool Playing(int channel) override;
    void OnChannelFinished(void (*finished)(int channel)) override;

    // The player's master level, a fraction of the full one, and pause of
    // everything playing; outside the sound manager, for the shell.
    void SetLevel(double fraction);
    void SetPaused(bool paused);

    // Why Open answered false; empty when a device opened.
    const std::string& DeviceError() const { return deviceError_; }

private:
    bool OpenDriver(const char* driver);

    // Every channel at full level: the sound files carry the mix, music at
    // its loudness with room left for the effects, so their sum never clips.
    static constexpr int FullVolume = 128; // MIX_MAX_VOLUME
    int level_ = FullVolume;
    bool mixing_ = false; // a device (real or dummy) is open, so decoders run
    std::string deviceError_;
};

// The mixer that DShowHLP::Init() starts on.
SdlMixer& SystemMixer();
