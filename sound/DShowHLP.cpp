#include "sound/DShowHLP.h"

#include <algorithm>
#include <array>

namespace DShowHLP {

std::map<std::string, Sound, std::less<>> Sounds;

namespace {

Mixer* ActiveMixer = nullptr;

// Channel i belongs to the record loaded i-th. The finished callback, which may
// run on the audio thread, finds its record here rather than in the map.
constexpr int MaxSounds = 32;
std::array<std::atomic<Sound*>, MaxSounds> ChannelOwners{};

void ChannelFinished(int channel) {
    if (channel < 0 || channel >= MaxSounds)
        return;
    Sound* record = ChannelOwners[channel].load();
    if (!record)
        return;
    if (NotifyWindow* window = record->events.load())
        window->PostGraphNotify(record);
}

Sound* Find(std::string_view name) {
    auto it = Sounds.find(name);
    return it == Sounds.end() ? nullptr : &it->second;
}

} // namespace

bool Init(Mixer& mixer) {
    ActiveMixer = &mixer;
    mixer.OnChannelFinished(&ChannelFinished);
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
    auto [it, inserted] = Sounds.try_emplace(name);
    if (!inserted) {
        ActiveMixer->Free(chunk);
        reason = "the name \"" + name + "\" is already loaded";
        throw -1;
    }
    Sound& record = it->second;
    record.chunk = chunk;
    record.channel = static_cast<int>(Sounds.size()) - 1;
    ActiveMixer->ReserveChannels(static_cast<int>(Sounds.size()));
    ChannelOwners[record.channel].store(&record);
}

void Load(const std::string& file, const std::string& name) {
    std::string reason;
    Load(file, name, reason);
}

void Play(std::string_view name, bool loop, NotifyWindow* window) {
    Sound* record = Find(name);
    if (!record)
        return;
    ActiveMixer->Halt(record->channel);
    if (loop) {
        if (!record->events.load() && window)
            record->events.store(window);
    } else {
        record->events.store(nullptr);
    }
    ActiveMixer->PlayOnce(record->channel, record->chunk);
}

void OnGraphNotify(Sound* record) {
    auto owns = [record](const auto& entry) { return &entry.second == record; };
    if (!record || std::find_if(Sounds.begin(), Sounds.end(), owns) == Sounds.end())
        return;
    if (!record->events.load())
        return;
    // A completion also comes from a Play that cut the sound off and started
    // it again; only a channel that is really silent has reached its end.
    if (ActiveMixer->Playing(record->channel))
        return;
    ActiveMixer->PlayOnce(record->channel, record->chunk);
}

void Shutdown() {
    if (!ActiveMixer)
        return;
    for (auto& owner : ChannelOwners)
        owner.store(nullptr);
    // Halting waits for a finished callback still running on the audio thread,
    // so no one reads a record once the table is emptied.
    for (auto& [name, record] : Sounds) {
        ActiveMixer->Halt(record.channel);
        record.events.store(nullptr);
        ActiveMixer->Free(record.chunk);
    }
    Sounds.clear();
    ActiveMixer->OnChannelFinished(nullptr);
    ActiveMixer->Close();
    ActiveMixer = nullptr;
}

} // namespace DShowHLP
