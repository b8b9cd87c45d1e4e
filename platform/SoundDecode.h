// Decoding a sound file's bytes to PCM, bounded: the file must be MPEG audio
// or a WAV file (told from its bytes), and an MP3's length is measured from
// the stream before it is decoded, so that no file can make the game decode
// hours of sound.
#pragma once

#include <cstddef>
#include <cstdint>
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
