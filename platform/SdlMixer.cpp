#include "platform/SdlMixer.h"

#include "platform/FileRead.h"
#include "platform/Quiet.h"
#include "platform/SoundDecode.h"
#include "sound/DShowHLP.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <memory>
#include <vector>

static_assert(MIX_MAX_VOLUME == 128);

// A long sound is streamed: its channel plays a short stretch of silence over
// and over, as long as the sound lasts, and an effect on the channel puts the
// sound's samples, decoded as they are needed, in place of the silence. So it
// mixes, pauses, stops and ends as a decoded sound does.
struct SdlMixer::Stream {
    SoundStream sound;
    SDL_AudioStream* toDevice = nullptr;
    bool flushed = false;
    std::vector<uint8_t> quiet;
    Mix_Chunk* silence = nullptr; // over `quiet`
    int deviceRate = 0;
    int channel = -1; // where it last played
    ~Stream() {
        if (toDevice)
            SDL_FreeAudioStream(toDevice);
        if (silence)
            Mix_FreeChunk(silence);
    }
};

struct DShowHLP::Chunk {
    Mix_Chunk* mix = nullptr; // decoded whole; null: validated but not decoded, no device
    std::unique_ptr<SdlMixer::Stream> streamed;
    // What `mix` plays from a point past its start: a view of its samples.
    Mix_Chunk tail{};
};

bool SdlMixer::OpenDriver(const char* driver) {
    if (driver)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    // The audio back ends print their probing (ALSA's above all) on stderr;
    // SDL's error says what matters.
    StderrCapture probing;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, BufferFrames) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_MasterVolume(level_);
    return true;
}

bool SdlMixer::Open() {
    if (OpenDriver(nullptr)) {
        mixing_ = true;
        return true;
    }
    deviceError_ = SDL_GetError();
    // No sound card: the dummy output still runs the decoders, so every file
    // is checked as usual and the game plays silently.
    mixing_ = OpenDriver("dummy");
    return false;
}

void SdlMixer::Close() {
    if (mixing_) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    mixing_ = false;
}

namespace {

// Fills the channel's buffer with the next of the sound, in the device's
// format; on the audio thread, while the channel plays. What the sound does
// not fill stays the silence the channel plays.
void StreamEffect(int, void* buffer, int length, void* data) {
    auto* s = static_cast<SdlMixer::Stream*>(data);
    uint8_t decoded[4608]; // one MPEG frame of stereo samples
    while (SDL_AudioStreamAvailable(s->toDevice) < length && !s->flushed) {
        const size_t got = s->sound.Read(decoded, sizeof decoded);
        if (got > 0)
            SDL_AudioStreamPut(s->toDevice, decoded, static_cast<int>(got));
        if (got < sizeof decoded) {
            SDL_AudioStreamFlush(s->toDevice);
            s->flushed = true;
        }
    }
    SDL_AudioStreamGet(s->toDevice, buffer, length);
}

void HaltPlaying(Mix_Chunk* chunk) {
    for (int c = 0, n = Mix_AllocateChannels(-1); c < n; ++c)
        if (Mix_GetChunk(c) == chunk)
            Mix_HaltChannel(c);
}

// The decoded sound in the device's own format, as a chunk the mixer frees.
// Its size is worked out and capped before anything is converted, and the
// samples go through the converter a piece at a time, so that no more than
// the sound and its converted copy are ever held.
Mix_Chunk* ToDeviceFormat(const Pcm& pcm, std::string& reason) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    const uint64_t inFrame = uint64_t(SDL_AUDIO_BITSIZE(pcm.format) / 8) * pcm.channels;
    const uint64_t outFrame = uint64_t(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    const uint64_t frames = inFrame ? pcm.bytes.size() / inFrame : 0;
    // The resampler may give a few frames more than the rates' ratio.
    const uint64_t expected =
        (frames * uint64_t(rate) + uint64_t(pcm.rate) - 1) / uint64_t(pcm.rate) * outFrame;
    const uint64_t room = expected + 4096 * outFrame;
    if (frames == 0 || room > MaxSoundPcmBytes) {
        reason = frames == 0 ? "holds no sound"
                             : "decodes to more than " + std::to_string(MaxSoundPcmBytes >> 20) +
                                   " MiB for the device";
        return nullptr;
    }
    SDL_AudioStream* stream =
        SDL_NewAudioStream(pcm.format, static_cast<Uint8>(pcm.channels), pcm.rate, format,
                           static_cast<Uint8>(channels), rate);
    auto* buffer = static_cast<Uint8*>(stream ? SDL_malloc(static_cast<size_t>(room)) : nullptr);
    auto* chunk = static_cast<Mix_Chunk*>(buffer ? SDL_malloc(sizeof(Mix_Chunk)) : nullptr);
    bool ok = chunk != nullptr;
    size_t got = 0;
    constexpr size_t Piece = size_t{1} << 16;
    auto take = [&] {
        for (int available; ok && (available = SDL_AudioStreamAvailable(stream)) > 0;) {
            if (uint64_t(available) > room - got) {
                ok = false;
                reason = "decodes to more than its length for the device";
                break;
            }
            const int n = SDL_AudioStreamGet(stream, buffer + got, available);
            ok = n > 0;
            got += n > 0 ? size_t(n) : 0;
        }
    };
    for (size_t at = 0; ok && at < pcm.bytes.size(); at += Piece) {
        const size_t n = std::min(Piece, pcm.bytes.size() - at);
        ok = SDL_AudioStreamPut(stream, pcm.bytes.data() + at, static_cast<int>(n)) == 0;
        take();
    }
    ok = ok && SDL_AudioStreamFlush(stream) == 0;
    take();
    if (stream)
        SDL_FreeAudioStream(stream);
    if (!ok || got == 0) {
        if (reason.empty())
            reason = std::string("cannot convert the sound: ") + SDL_GetError();
        SDL_free(buffer);
        SDL_free(chunk);
        return nullptr;
    }
    chunk->allocated = 1;
    chunk->abuf = buffer;
    chunk->alen = static_cast<Uint32>(got);
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

} // namespace

// The file is read once and decoded by us, so its length is known and capped
// before any of it is decoded. A long MP3 is kept as its file and streamed.
DShowHLP::Chunk* SdlMixer::Decode(const std::string& file, std::string& reason) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, MaxSoundFileBytes, bytes, reason))
        return nullptr;
    auto streamed = std::make_unique<Stream>();
    std::string refused;
    if (streamed->sound.Open(bytes, streamFrom_, refused)) {
        if (!mixing_)
            return new DShowHLP::Chunk{};
        return StartStream(std::move(streamed), reason);
    }
    if (!refused.empty()) {
        reason = std::move(refused);
        return nullptr;
    }
    Pcm pcm;
    if (!DecodeSound(bytes.data(), bytes.size(), pcm, reason))
        return nullptr;
    std::vector<uint8_t>().swap(bytes); // the file is not needed while converting
    if (!mixing_)
        return new DShowHLP::Chunk{};
    Mix_Chunk* mix = ToDeviceFormat(pcm, reason);
    return mix ? new DShowHLP::Chunk{mix, nullptr} : nullptr;
}

// The converter and the silence of a stream for the open device.
DShowHLP::Chunk* SdlMixer::StartStream(std::unique_ptr<Stream> s, std::string& reason) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    s->toDevice = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(s->sound.channels),
                                     s->sound.rate, format, static_cast<Uint8>(channels), rate);
    const size_t sampleBytes = SDL_AUDIO_BITSIZE(format) / 8;
    s->quiet.assign(SilenceFrames * sampleBytes * size_t(channels), 0);
    // Silence is zero, but for unsigned samples their middle value.
    if (!SDL_AUDIO_ISSIGNED(format))
        for (size_t i = SDL_AUDIO_ISBIGENDIAN(format) || sampleBytes == 1 ? 0 : 1;
             i < s->quiet.size(); i += sampleBytes)
            s->quiet[i] = 0x80;
    s->silence = Mix_QuickLoad_RAW(s->quiet.data(), static_cast<Uint32>(s->quiet.size()));
    if (!s->toDevice || !s->silence) {
        reason = std::string("cannot convert the sound: ") + SDL_GetError();
        return nullptr;
    }
    s->deviceRate = rate;
    return new DShowHLP::Chunk{nullptr, std::move(s)};
}

void SdlMixer::Free(DShowHLP::Chunk* chunk) {
    if (!chunk)
        return;
    if (chunk->mix) {
        // Mix_FreeChunk halts the channels playing the chunk, not its view.
        HaltPlaying(&chunk->tail);
        Mix_FreeChunk(chunk->mix);
    }
    if (Stream* s = chunk->streamed.get();
        s && s->silence && s->channel >= 0 && Mix_GetChunk(s->channel) == s->silence) {
        // No effect may read the stream once it is gone.
        Mix_HaltChannel(s->channel);
        Mix_UnregisterAllEffects(s->channel);
    }
    delete chunk;
}

void SdlMixer::ReserveChannels(int count) {
    if (mixing_ && Mix_AllocateChannels(-1) < count)
        Mix_AllocateChannels(count);
}

void SdlMixer::PlayOnce(int channel, DShowHLP::Chunk* chunk, uint32_t fromMs) {
    if (!mixing_)
        return;
    if (chunk->mix) {
        Mix_Chunk* from = chunk->mix;
        if (fromMs > 0) {
            int rate = 0, channels = 0;
            Uint16 format = 0;
            Mix_QuerySpec(&rate, &format, &channels);
            const uint64_t frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * uint64_t(channels);
            const uint64_t skip = uint64_t(fromMs) * uint64_t(rate) / 1000 * frameBytes;
            if (skip >= from->alen)
                return;
            // The view may be in use on any channel: none plays it while it moves.
            HaltPlaying(&chunk->tail);
            chunk->tail = *from;
            chunk->tail.allocated = 0;
            chunk->tail.abuf += skip;
            chunk->tail.alen -= static_cast<Uint32>(skip);
            from = &chunk->tail;
        }
        Mix_PlayChannel(channel, from, 0);
        return;
    }
    Stream* s = chunk->streamed.get();
    if (!s || !s->silence)
        return;
    const uint64_t start = uint64_t(fromMs) * uint64_t(s->sound.rate) / 1000;
    if (start >= s->sound.frames)
        return;
    // Halted, the channel runs no effect: the stream is this thread's to move.
    Mix_HaltChannel(channel);
    Mix_UnregisterAllEffects(channel);
    s->sound.SeekTo(start);
    SDL_AudioStreamClear(s->toDevice);
    s->flushed = false;
    s->channel = channel;
    // As many stretches as cover what is left of the sound: its end is at
    // most one stretch of silence early of where the channel ends.
    const uint64_t left =
        ((s->sound.frames - start) * uint64_t(s->deviceRate) + uint64_t(s->sound.rate) - 1) /
        uint64_t(s->sound.rate);
    const int loops = static_cast<int>((left + SilenceFrames - 1) / SilenceFrames) - 1;
    if (Mix_RegisterEffect(channel, &StreamEffect, nullptr, s))
        Mix_PlayChannel(channel, s->silence, loops);
}

void SdlMixer::Halt(int channel) {
    if (mixing_)
        Mix_HaltChannel(channel);
}

bool SdlMixer::Playing(int channel) {
    return mixing_ && Mix_Playing(channel) != 0;
}

void SdlMixer::SetLevel(double fraction) {
    fraction = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
    level_ = static_cast<int>(FullVolume * fraction + 0.5);
    if (mixing_)
        Mix_MasterVolume(level_);
}

void SdlMixer::SetPaused(bool paused) {
    if (!mixing_)
        return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

SdlMixer& SystemMixer() {
    static SdlMixer mixer;
    return mixer;
}
