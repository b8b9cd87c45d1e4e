#include "platform/SdlMixer.h"

#include "sound/DShowHLP.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace {
constexpr int HeadroomVolume = MIX_MAX_VOLUME * 5 / 8;
}

struct DShowHLP::Chunk {
    Mix_Chunk* mix; // null: validated but not decoded, no device to play on
};

bool SdlMixer::OpenDriver(const char* driver) {
    if (driver)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, BufferFrames) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Music, lock tone and explosions all play at full level at once; this
    // headroom (about -4 dB on every channel) keeps their sum out of clipping.
    Mix_MasterVolume(HeadroomVolume);
    return true;
}

bool SdlMixer::Open() {
    Mix_Init(MIX_INIT_MP3);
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
    Mix_Quit();
}

DShowHLP::Chunk* SdlMixer::Decode(const std::string& file, std::string& reason) {
    if (mixing_) {
        Mix_Chunk* mix = Mix_LoadWAV(file.c_str());
        if (!mix) {
            reason = Mix_GetError();
            return nullptr;
        }
        return new DShowHLP::Chunk{mix};
    }
    Mix_Music* music = Mix_LoadMUS(file.c_str());
    if (!music) {
        reason = Mix_GetError();
        return nullptr;
    }
    Mix_FreeMusic(music);
    return new DShowHLP::Chunk{nullptr};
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

SdlMixer& SystemMixer() {
    static SdlMixer mixer;
    return mixer;
}

bool DShowHLP::Init() {
    return Init(SystemMixer());
}
