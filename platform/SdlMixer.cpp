#include "platform/SdlMixer.h"

#include "platform/FileRead.h"
#include "platform/Quiet.h"
#include "platform/SoundDecode.h"
#include "sound/DShowHLP.h"

#include <SDL.h>
#include <SDL_mixer.h>

static_assert(MIX_MAX_VOLUME == 128);

struct DShowHLP::Chunk {
    Mix_Chunk* mix; // null: validated but not decoded, no device to play on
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

// The decoded sound in the device's own format, as a chunk the mixer frees.
Mix_Chunk* ToDeviceFormat(const Pcm& pcm, std::string& reason) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    SDL_AudioStream* stream =
        SDL_NewAudioStream(pcm.format, static_cast<Uint8>(pcm.channels), pcm.rate, format,
                           static_cast<Uint8>(channels), rate);
    if (!stream) {
        reason = std::string("cannot convert the sound: ") + SDL_GetError();
        return nullptr;
    }
    Mix_Chunk* chunk = nullptr;
    if (SDL_AudioStreamPut(stream, pcm.bytes.data(), static_cast<int>(pcm.bytes.size())) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        const int available = SDL_AudioStreamAvailable(stream);
        if (available <= 0 || static_cast<uint64_t>(available) > MaxSoundPcmBytes) {
            reason = "decodes to more than " + std::to_string(MaxSoundPcmBytes >> 20) +
                     " MiB for the device";
        } else if (auto* buffer = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(available)))) {
            chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
            if (chunk) {
                chunk->allocated = 1;
                chunk->abuf = buffer;
                chunk->alen = static_cast<Uint32>(SDL_AudioStreamGet(stream, buffer, available));
                chunk->volume = MIX_MAX_VOLUME;
            } else {
                SDL_free(buffer);
            }
        }
    }
    if (!chunk && reason.empty())
        reason = std::string("cannot convert the sound: ") + SDL_GetError();
    SDL_FreeAudioStream(stream);
    return chunk;
}

} // namespace

// The file is read once and decoded by us, so its length is known and capped
// before any of it is decoded whole.
DShowHLP::Chunk* SdlMixer::Decode(const std::string& file, std::string& reason) {
    std::vector<uint8_t> bytes;
    Pcm pcm;
    if (!ReadWholeFile(file, MaxSoundFileBytes, bytes, reason) ||
        !DecodeSound(bytes.data(), bytes.size(), pcm, reason))
        return nullptr;
    if (!mixing_)
        return new DShowHLP::Chunk{nullptr};
    Mix_Chunk* mix = ToDeviceFormat(pcm, reason);
    return mix ? new DShowHLP::Chunk{mix} : nullptr;
}

void SdlMixer::Free(DShowHLP::Chunk* chunk) {
    if (chunk && chunk->mix)
        Mix_FreeChunk(chunk->mix);
    delete chunk;
}

void SdlMixer::ReserveChannels(int count) {
    if (mixing_ && Mix_AllocateChannels(-1) < count)
        Mix_AllocateChannels(count);
}

void SdlMixer::PlayOnce(int channel, DShowHLP::Chunk* chunk) {
    if (mixing_ && chunk->mix)
        Mix_PlayChannel(channel, chunk->mix, 0);
}

void SdlMixer::Halt(int channel) {
    if (mixing_)
        Mix_HaltChannel(channel);
}

bool SdlMixer::Playing(int channel) {
    return mixing_ && Mix_Playing(channel) != 0;
}

void SdlMixer::OnChannelFinished(void (*finished)(int channel)) {
    Mix_ChannelFinished(finished);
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

bool DShowHLP::Init() {
    return Init(SystemMixer());
}
