/*
 * Turns sound names into mixer calls through one shared table and the mixer that Init stored. Init
 * comes first, since Load throws without a mixer; Load then adds the records that the play and
 * stop calls use. Shutdown empties both.
 */
#include "sound/DShowHLP.h"

#include <algorithm>
#include <array>

namespace DShowHLP {

std::map<std::string, Sound, std::less<>> Sounds;

namespace {

Mixer* ActiveMixer = nullptr;

// Channel i belongs to the record loaded i-th.
constexpr int MaxSounds = 32;

Sound* Find(std::string_view name) {
    auto it = Sounds.find(name);
    return it == Sounds.end() ? nullptr : &it->second;
}

} // namespace

bool Init(Mixer& mixer) {
    ActiveMixer = &mixer;
    return mixer.Open();
}

void Load(const std::string& file, const std::string& name, std::string& reason) {
    if (!ActiveMixer) {
        reason = "the sound manager is not started";
        throw -1;
    }
    if (Sounds.size() >= MaxSounds) {
        reason = "too many sounds";
        throw -1;
    }
    std::string path = file;
    std::replace(path.begin(), path.end(), '\\', '/');
    Chunk* chunk = ActiveMixer->Decode(path, reason);
    if (!chunk)
        throw -1;
    // Decoding came first, so a failed decode leaves no entry; for a taken name only the new chunk
    // is freed.
    auto [it, inserted] = Sounds.try_emplace(name);
    if (!inserted) {
        ActiveMixer->Free(chunk);
        reason = "the name \"" + name + "\" is already loaded";
        throw -1;
    }
    Sound& record = it->second;
    record.chunk = chunk;
    // The size already counts this record: the third sound gets channel 2, and 3 channels are
    // reserved.
    record.channel = static_cast<int>(Sounds.size()) - 1;
    ActiveMixer->ReserveChannels(static_cast<int>(Sounds.size()));
}

void Load(const std::string& file, const std::string& name) {
    std::string reason;
    Load(file, name, reason);
}

void Play(std::string_view name) {
    PlayFrom(name, 0);
}

void PlayFrom(std::string_view name, uint32_t fromMs) {
    Sound* record = Find(name);
    if (!record)
        return;
    // A record implies a mixer: Load needs one, and Shutdown clears the table before dropping it.
    ActiveMixer->Halt(record->channel);
    ActiveMixer->PlayOnce(record->channel, record->chunk, fromMs);
}

void StopAll() {
    if (!ActiveMixer)
        return;
    for (auto& [name, record] : Sounds)
        ActiveMixer->Halt(record.channel);
}

void Shutdown() {
    if (!ActiveMixer)
        return;
    for (auto& [name, record] : Sounds) {
        // Halted before its chunk is freed, so the channel is not left playing freed data.
        ActiveMixer->Halt(record.channel);
        ActiveMixer->Free(record.chunk);
    }
    Sounds.clear();
    ActiveMixer->Close();
    ActiveMixer = nullptr;
}

} // namespace DShowHLP
