#include "platform/SoundDecode.h"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// An MPEG audio frame header a decoder would take: sync, a known version,
// layer, bit rate and sample rate.
bool FrameHeaderAt(const uint8_t* p, size_t size, size_t at) {
    if (at + 4 > size)
        return false;
    const uint8_t* h = p + at;
    return h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && (h[1] >> 3 & 3) != 1 && (h[1] >> 1 & 3) != 0 &&
           (h[2] >> 4) != 15 && (h[2] >> 2 & 3) != 3;
}

// Where the audio starts after any ID3v2 tags.
size_t SkipTags(const uint8_t* p, size_t size) {
    size_t at = 0;
    while (at + 10 <= size && std::memcmp(p + at, "ID3", 3) == 0) {
        const uint64_t body = uint64_t(p[at + 6] & 0x7F) << 21 | (p[at + 7] & 0x7F) << 14 |
                              (p[at + 8] & 0x7F) << 7 | (p[at + 9] & 0x7F);
        const uint64_t footer = (p[at + 5] & 0x10) ? 10 : 0;
        if (10 + body + footer > size - at)
            return size;
        at += static_cast<size_t>(10 + body + footer);
    }
    return at;
}

std::string WhatItIs(const uint8_t* p, size_t size) {
    auto is = [&](size_t at, const char* text) {
        const size_t n = std::strlen(text);
        return size >= at + n && std::memcmp(p + at, text, n) == 0;
    };
    if (is(0, "MThd"))
        return " (it is a MIDI file)";
    if (is(0, "OggS"))
        return " (it is an Ogg file)";
    if (is(0, "fLaC"))
        return " (it is a FLAC file)";
    if (is(0, "ID3"))
        return " (a tag with no MPEG audio after it)";
    return "";
}

struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t at;
};

ssize_t StreamRead(void* handle, void* out, size_t count) {
    auto* s = static_cast<MemoryStream*>(handle);
    const size_t n = std::min(count, s->size - s->at);
    std::memcpy(out, s->data + s->at, n);
    s->at += n;
    return static_cast<ssize_t>(n);
}

off_t StreamSeek(void* handle, off_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(handle);
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(s->at) : off_t(s->size);
    const off_t to = base + offset;
    if (to < 0 || to > off_t(s->size))
        return -1;
    s->at = static_cast<size_t>(to);
    return to;
}

struct Mp3Format {
    long rate = 0;
    int channels = 0;
    uint64_t frames = 0; // 0: the headers do not tell
};

constexpr const char* ChangesFormat = "changes its sample rate or channels part way";

struct Decoder {
    mpg123_handle* handle = nullptr;
    ~Decoder() {
        if (handle) {
            mpg123_close(handle);
            mpg123_delete(handle);
        }
    }
};

} // namespace

std::string DurationInWords(double seconds) {
    const long whole = static_cast<long>(seconds);
    std::string words;
    if (whole >= 3600) {
        words = std::to_string(whole / 3600) + " h ";
        words += std::to_string(whole % 3600 / 60) + " min";
    } else if (whole >= 60) {
        words = std::to_string(whole / 60) + " min";
        if (whole % 60) {
            words += ' ';
            words += std::to_string(whole % 60);
            words += " s";
        }
    } else {
        words = std::to_string(whole) + " s";
    }
    return words;
}

namespace {

// Rounded up: 900.02 s is "15 min 1 s", more than the 15 min allowed.
std::string TooLong(double seconds) {
    return "lasts " + DurationInWords(std::ceil(seconds)) + ", at most " +
           DurationInWords(MaxSoundSeconds);
}

// What SDL's WAV reader makes of `dataBytes` of samples: as they are, 24-bit
// ones widened to 32, A-law and mu-law to 16 bits, ADPCM blocks decoded to
// 16-bit samples (the block's count of samples from the format). Zero for a
// format it does not read.
uint64_t WavDecodedBytes(const uint8_t* fmt, uint32_t length, uint64_t dataBytes) {
    auto le16 = [&](size_t at) { return uint32_t(fmt[at]) | uint32_t(fmt[at + 1]) << 8; };
    uint32_t tag = le16(0);
    const uint32_t channels = le16(2), blockAlign = le16(12), bits = le16(14);
    if (tag == 0xFFFE && length >= 26) // extensible: the real tag opens its sub-format
        tag = le16(24);
    switch (tag) {
        case 1:
            return bits == 24 ? dataBytes / 3 * 4 : dataBytes;
        case 3:
            return dataBytes;
        case 6:
        case 7:
            return dataBytes * 2;
        case 2:
        case 0x11: {
            if (length < 20 || blockAlign == 0)
                return 0;
            const uint64_t blocks = (dataBytes + blockAlign - 1) / blockAlign;
            return blocks * le16(18) * channels * 2;
        }
        default:
            return 0;
    }
}

// SDL's WAV reader allocates what the data chunk's header says, and decodes
// the whole of it in one buffer, so every chunk must fit inside the file
// (itself capped) and both the length the format gives and the size of the
// decoded samples must be within the caps before SDL reads it.
bool WavFits(const uint8_t* data, size_t size, std::string& why) {
    auto le32 = [&](size_t at) {
        return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
               uint32_t(data[at + 3]) << 24;
    };
    uint32_t byteRate = 0, dataBytes = 0, formatLength = 0;
    const uint8_t* format = nullptr;
    bool haveData = false;
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t length = le32(at + 4);
        if (length > size - at - 8) {
            why = "corrupt WAV file: a part of it runs past the end of the file";
            return false;
        }
        if (std::memcmp(data + at, "fmt ", 4) == 0 && length >= 16) {
            byteRate = le32(at + 16);
            format = data + at + 8;
            formatLength = length;
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            dataBytes = length;
            haveData = true;
        }
        at += 8 + size_t{length} + (length & 1);
    }
    if (!format || !haveData || byteRate == 0) {
        why = "corrupt WAV file: no sound format or no samples";
        return false;
    }
    if (dataBytes / byteRate > uint32_t(MaxSoundSeconds)) {
        why = TooLong(double(dataBytes) / byteRate);
        return false;
    }
    const uint64_t decoded = WavDecodedBytes(format, formatLength, dataBytes);
    if (decoded > MaxSoundPcmBytes) {
        why = "decodes to " + std::to_string(decoded >> 20) + " MiB, at most " +
              std::to_string(MaxSoundPcmBytes >> 20) + " MiB";
        return false;
    }
    return true;
}

// Within those limits SDL decodes it.
bool DecodeWav(const uint8_t* data, size_t size, Pcm& pcm, std::string& why) {
    if (!WavFits(data, size, why))
        return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_AudioSpec wav;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &wav, &samples, &length)) {
        why = std::string("cannot decode the WAV file: ") + SDL_GetError();
        return false;
    }
    const uint64_t frameBytes = uint64_t(SDL_AUDIO_BITSIZE(wav.format) / 8) * wav.channels;
    const double seconds = frameBytes && wav.freq > 0 ? double(length) / frameBytes / wav.freq : 0;
    if (seconds > MaxSoundSeconds) {
        why = TooLong(seconds);
    } else if (length == 0) {
        why = "holds no sound";
    } else {
        pcm.format = wav.format;
        pcm.rate = wav.freq;
        pcm.channels = wav.channels;
        pcm.bytes.assign(samples, samples + length);
    }
    SDL_FreeWAV(samples);
    return why.empty();
}

// Opens the MP3 over `stream` and counts its length from the frame headers,
// refusing one too long for the caps before anything is decoded.
bool OpenMp3(Decoder& decoder, MemoryStream& stream, Mp3Format& format, std::string& why) {
    static const bool started = mpg123_init() == MPG123_OK;
    int error = MPG123_OK;
    if (started)
        decoder.handle = mpg123_new(nullptr, &error);
    mpg123_handle* mh = decoder.handle;
    if (!mh) {
        why = "cannot start the MP3 decoder";
        return false;
    }
    // Quiet: the game prints its own line. No read-ahead: with it, a stream of
    // one frame fails for want of a second header to confirm the first. But a
    // free-format stream (no bit rate in its headers) has its frames' length
    // told only by where the next header is, which needs the read-ahead.
    const size_t first = SkipTags(stream.data, stream.size);
    const bool freeFormat = first + 4 <= stream.size && stream.data[first + 2] >> 4 == 0;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | (freeFormat ? 0 : MPG123_NO_READAHEAD), 0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_replace_reader_handle(mh, &StreamRead, &StreamSeek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, &stream) != MPG123_OK ||
        mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        channels < 1 || channels > 2) {
        why = std::string("cannot decode") +
              (freeFormat ? " this free-format MP3 (no bit rate in its headers: a frame "
                            "ends where the next one starts): "
                          : ": ") +
              mpg123_strerror(mh);
        return false;
    }
    // Counting the frames reads only their headers: fast even for hours.
    mpg123_scan(mh);
    const off_t length = mpg123_length(mh);
    const uint64_t bytesPerFrame = uint64_t(channels) * 2;
    if (length > 0 && length > off_t(rate) * MaxSoundSeconds) {
        why = TooLong(double(length) / rate);
        return false;
    }
    if (length > 0 && uint64_t(length) * bytesPerFrame > MaxSoundPcmBytes) {
        why = "decodes to more than " + std::to_string((uint64_t(length) * bytesPerFrame) >> 20) +
              " MiB, at most " + std::to_string(MaxSoundPcmBytes >> 20) + " MiB";
        return false;
    }
    format = {rate, channels, length > 0 ? uint64_t(length) : 0};
    return true;
}

bool DecodeMp3(const uint8_t* data, size_t size, Pcm& pcm, std::string& why) {
    Decoder decoder;
    MemoryStream stream{data, size, 0};
    Mp3Format format;
    if (!OpenMp3(decoder, stream, format, why))
        return false;
    mpg123_handle* mh = decoder.handle;
    const uint64_t bytesPerFrame = uint64_t(format.channels) * 2;
    pcm.bytes.reserve(size_t(format.frames * bytesPerFrame));
    // The count can be wrong (a broken stream): the cap holds while decoding too.
    const uint64_t maxBytes = std::min<uint64_t>(
        uint64_t(format.rate) * MaxSoundSeconds * bytesPerFrame, MaxSoundPcmBytes);
    unsigned char buffer[16384];
    for (;;) {
        size_t got = 0;
        const int result = mpg123_read(mh, buffer, sizeof buffer, &got);
        if (pcm.bytes.size() + got > maxBytes) {
            why = "lasts more than " + DurationInWords(MaxSoundSeconds);
            return false;
        }
        pcm.bytes.insert(pcm.bytes.end(), buffer, buffer + got);
        if (result == MPG123_DONE)
            break;
        if (result == MPG123_NEW_FORMAT) {
            why = ChangesFormat;
            return false;
        }
        if (result != MPG123_OK) {
            why = std::string("cannot decode: ") + mpg123_strerror(mh);
            return false;
        }
    }
    if (pcm.bytes.empty()) {
        why = "holds no sound";
        return false;
    }
    pcm.format = AUDIO_S16SYS;
    pcm.rate = static_cast<int>(format.rate);
    pcm.channels = format.channels;
    return true;
}

bool IsWav(const uint8_t* data, size_t size) {
    return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
}

} // namespace

bool DecodeSound(const uint8_t* data, size_t size, Pcm& pcm, std::string& why) {
    pcm = {};
    if (IsWav(data, size))
        return DecodeWav(data, size, pcm, why);
    if (!FrameHeaderAt(data, size, SkipTags(data, size))) {
        why = "not an MP3 or WAV sound" + WhatItIs(data, size);
        return false;
    }
    return DecodeMp3(data, size, pcm, why);
}

struct SoundStream::State {
    MemoryStream stream;
    Decoder decoder; // reads the stream: goes first
};

SoundStream::SoundStream() = default;
SoundStream::~SoundStream() = default;

bool SoundStream::Open(std::vector<uint8_t>& bytes, uint64_t minPcmBytes, std::string& why) {
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    if (IsWav(data, size) || !FrameHeaderAt(data, size, SkipTags(data, size)))
        return false;
    auto state = std::make_unique<State>();
    state->stream = {data, size, 0};
    Mp3Format format;
    if (!OpenMp3(state->decoder, state->stream, format, why))
        return false;
    if (format.frames == 0 || format.frames * uint64_t(format.channels) * 2 < minPcmBytes)
        return false;
    // What DecodeSound finds only by decoding, the frames' headers tell: a
    // change of format part way. Anything else odd is left to DecodeSound.
    mpg123_handle* mh = state->decoder.handle;
    int result = MPG123_OK;
    while ((result = mpg123_framebyframe_next(mh)) == MPG123_OK) {
    }
    if (result == MPG123_NEW_FORMAT) {
        why = ChangesFormat;
        return false;
    }
    if (result != MPG123_DONE || mpg123_seek(mh, 0, SEEK_SET) != 0)
        return false;
    bytes_ = std::move(bytes); // the vector's buffer, and so the stream's view, stays put
    state_ = std::move(state);
    rate = static_cast<int>(format.rate);
    channels = format.channels;
    frames = format.frames;
    ended_ = false;
    return true;
}

void SoundStream::SeekTo(uint64_t frame) {
    ended_ = frame >= frames ||
             mpg123_seek(state_->decoder.handle, static_cast<off_t>(frame), SEEK_SET) < 0;
}

size_t SoundStream::Read(uint8_t* out, size_t size) {
    size_t total = 0;
    while (!ended_ && total < size) {
        size_t got = 0;
        const int result = mpg123_read(state_->decoder.handle, out + total, size - total, &got);
        total += got;
        // A damaged part ends the sound there, as the end of a cut file does.
        if (result != MPG123_OK)
            ended_ = true;
    }
    return total;
}
