// A mixer that behaves like SDL_mixer: halting or replacing a playing
// channel reports it finished, like a natural end does.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/Mixer.h"

// Stands in for the mixer in tests, with no audio: decoded chunks are only handles and channels
// only flags. Decode hands out a chunk, PlayOnce puts it on a channel, and Halt or End takes it
// off and calls the registered callback, while live holds the chunks not yet freed. Channels must
// be reserved and a callback registered before a playing channel is stopped.
class FakeMixer : public DShowHLP::Mixer {
public:
    bool device = true, open = false;
    std::set<std::string> files;
    struct Channel {
        DShowHLP::Chunk* chunk = nullptr;
        bool playing = false;
        int starts = 0;
    };
    std::vector<Channel> channels;
    std::set<DShowHLP::Chunk*> live;
    void (*finished)(int) = nullptr;

    bool Open() override { return open = device; }
    void Close() override { open = false; }
    DShowHLP::Chunk* Decode(const std::string& file, std::string& reason) override {
        if (!files.count(file)) {
            reason = "no such file";
            return nullptr;
        }
        decoded.push_back(file);
        // The handle is the address of the stored file name, which FileOf casts back. A deque
        // keeps its elements in place on push_back, so earlier handles stay valid.
        DShowHLP::Chunk* chunk = reinterpret_cast<DShowHLP::Chunk*>(&decoded.back());
        live.insert(chunk);
        return chunk;
    }
    void Free(DShowHLP::Chunk* chunk) override { EXPECT_EQ(live.erase(chunk), 1u); }
    void ReserveChannels(int count) override {
        if (static_cast<int>(channels.size()) < count)
            channels.resize(count);
    }
    void PlayOnce(int channel, DShowHLP::Chunk* chunk) override {
        ASSERT_LT(channel, static_cast<int>(channels.size()));
        // Halting first reports the old sound as finished before the new chunk is set.
        Halt(channel);
        channels[channel] = {chunk, true, channels[channel].starts + 1};
    }
    void Halt(int channel) override {
        if (channels[channel].playing) {
            channels[channel].playing = false;
            finished(channel);
        }
    }
    bool Playing(int channel) override { return channels[channel].playing; }
    void OnChannelFinished(void (*callback)(int)) override { finished = callback; }

    // The sound reached its end by itself.
    void End(int channel) {
        ASSERT_TRUE(channels[channel].playing);
        channels[channel].playing = false;
        finished(channel);
    }
    std::string FileOf(DShowHLP::Chunk* chunk) { return *reinterpret_cast<std::string*>(chunk); }

private:
    std::deque<std::string> decoded;
};
