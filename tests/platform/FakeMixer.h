// A mixer that keeps, per channel, what plays there and how often it started.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/Mixer.h"

// Stands in for the mixer without making a sound: Decode hands out a made-up chunk for a name
// listed in files, PlayOnce and Halt update the channel's record, and a test reads the records
// back. ReserveChannels has to come before PlayOnce, which fails the test on a channel past the
// end. Free fails the test on a chunk that is not live, so a double free shows.
class FakeMixer : public DShowHLP::Mixer {
public:
    bool device = true, open = false;
    std::set<std::string> files;
    struct Channel {
        DShowHLP::Chunk* chunk = nullptr;
        bool playing = false;
        int starts = 0;
        uint32_t fromMs = 0;
    };
    std::vector<Channel> channels;
    std::set<DShowHLP::Chunk*> live;

    bool Open() override { return open = device; }
    void Close() override { open = false; }
    DShowHLP::Chunk* Decode(const std::string& file, std::string& reason) override {
        if (!files.count(file)) {
            reason = "no such file";
            return nullptr;
        }
        decoded.push_back(file);
        DShowHLP::Chunk* chunk = reinterpret_cast<DShowHLP::Chunk*>(&decoded.back());
        live.insert(chunk);
        return chunk;
    }
    void Free(DShowHLP::Chunk* chunk) override { EXPECT_EQ(live.erase(chunk), 1u); }
    void ReserveChannels(int count) override {
        if (static_cast<int>(channels.size()) < count)
            channels.resize(count);
    }
    void PlayOnce(int channel, DShowHLP::Chunk* chunk, uint32_t fromMs) override {
        ASSERT_LT(channel, static_cast<int>(channels.size()));
        Halt(channel);
        channels[channel] = {chunk, true, channels[channel].starts + 1, fromMs};
    }
    void Halt(int channel) override { channels[channel].playing = false; }
    std::string FileOf(DShowHLP::Chunk* chunk) { return *reinterpret_cast<std::string*>(chunk); }

private:
    // A deque, since push_back leaves the earlier strings where they are and their addresses serve
    // as the chunks.
    std::deque<std::string> decoded;
};
