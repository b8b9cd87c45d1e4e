// Decoding a sound file's bytes to PCM, bounded: the file must be MPEG audio
// or a WAV file (told from its bytes), and an MP3's length is measured from
// the stream before it is decoded, so that no file can make the game decode
// hours of sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr uint64_t MaxSoundFileBytes = 64ull << 20; // our longest is 1.3 MB
constexpr long MaxSoundSeconds = 15 * 60;
constexpr uint64_t MaxSoundPcmBytes = 256ull << 20;

struct Pcm {
    uint16_t format = 0; // an SDL audio format
    int rate = 0, channels = 0;
    std::vector<uint8_t> bytes; // interleaved samples
};

// False with the reason in words ("not an MP3 sound (it is a MIDI file)",
// "lasts 10 h 0 min, at most 15 min").
bool DecodeSound(const uint8_t* data, size_t size, Pcm& pcm, std::string& why);

// "10 h 0 min", "16 min 40 s", "3 s".
std::string DurationInWords(double seconds);

// A long MP3 heard as it plays: the file's bytes stay in memory and are decoded
// a buffer at a time, to the very samples DecodeSound gives.
class SoundStream {
public:
    SoundStream();
    ~SoundStream();

    // Takes `bytes` when they hold an MP3 that DecodeSound would take and that
    // decodes to at least `minPcmBytes`. False otherwise, `bytes` untouched:
    // with DecodeSound's reason when it would refuse them too, with none when
    // the sound is just not one to stream (a WAV file, a short sound, or a
    // length the headers do not tell).
    bool Open(std::vector<uint8_t>& bytes, uint64_t minPcmBytes, std::string& why);
    // To sample frame `frame` (0: the first); past the end, the sound has ended.
    void SeekTo(uint64_t frame);
    // Up to `size` bytes of 16-bit samples, in the machine's order, interleaved;
    // fewer only at the end.
    size_t Read(uint8_t* out, size_t size);

    int rate = 0, channels = 0;
    uint64_t frames = 0;

private:
    std::vector<uint8_t> bytes_;
    struct State;
    std::unique_ptr<State> state_;
    bool ended_ = true;
};
