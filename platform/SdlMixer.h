// The sound manager's mixer on SDL_mixer: every sound played on a channel of
// its own, decoded whole at load, or (music) streamed from its file's bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sound/Mixer.h"

class SdlMixer final : public DShowHLP::Mixer {
public:
    struct Stream; // a streamed sound

    // Frames per mixer buffer: small, so that effects are not late.
    static constexpr int BufferFrames = 1024;
    // MP3 sounds that decode to at least this (music) are streamed from their
    // file's bytes rather than held decoded; shorter ones (effects) are decoded.
    static constexpr uint64_t LongSoundPcmBytes = 1 << 20;

    explicit SdlMixer(uint64_t streamFromPcmBytes = LongSoundPcmBytes)
        : streamFrom_(streamFromPcmBytes) {}

    bool Open() override;
    void Close() override;
    DShowHLP::Chunk* Decode(const std::string& file, std::string& reason) override;
    void Free(DShowHLP::Chunk* chunk) override;
    void ReserveChannels(int count) override;
    void PlayOnce(int channel, DShowHLP::Chunk* chunk, uint32_t fromMs) override;
    void Halt(int channel) override;
    // Whether the channel is sounding (or paused) now.
    bool Playing(int channel);

    // The player's master level, a fraction of the full one, and pause of
    // everything playing; outside the sound manager, for the shell.
    void SetLevel(double fraction);
    void SetPaused(bool paused);

    // Why Open answered false; empty when a device opened.
    const std::string& DeviceError() const { return deviceError_; }

private:
    bool OpenDriver(const char* driver);
    DShowHLP::Chunk* StartStream(std::unique_ptr<Stream> streamed, std::string& reason);

    // What a streamed sound's channel plays under it, in stretches this long.
    static constexpr uint64_t SilenceFrames = 256;

    // Every channel at full level: the sound files carry the mix, music at
    // its loudness with room left for the effects, so their sum never clips.
    static constexpr int FullVolume = 128; // MIX_MAX_VOLUME
    uint64_t streamFrom_;
    int level_ = FullVolume;
    bool mixing_ = false; // a device (real or dummy) is open, so decoders run
    std::string deviceError_;
};

// The game's mixer: the shell starts the sound manager on it.
SdlMixer& SystemMixer();
