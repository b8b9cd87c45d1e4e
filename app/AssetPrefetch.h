// The start-up files decoded at once on worker threads. LoadAssets still takes
// them one by one in its fixed order, and each file's outcome (its picture,
// its sound, or its failure with the loader's reason) is handed over exactly
// as the loader gave it, so the first failing file in that order is the one
// reported. Only the waiting overlaps.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gfx/Image.h"
#include "sound/Mixer.h"

class AssetPrefetch final : public DShowHLP::Mixer {
public:
    // Sounds are decoded by `inner`, which must outlive this. With no
    // workers (a platform without threads) each file is decoded as it is
    // started.
    AssetPrefetch(DShowHLP::Mixer& inner, unsigned workers);
    ~AssetPrefetch() override { Finish(); }
    // Waits for the work under way and ends the workers; frees every sound
    // never taken. Decode then goes straight to the inner mixer.
    void Finish();

    void StartImage(const std::string& path);
    void StartSound(const std::string& path);
    // The decoded picture of a started path and the file's bytes, or its
    // failure rethrown (-1 with the reason) as LoadImageFrame would; a path
    // never started is read now.
    void TakeImage(const std::string& path, ImageFrame& frame, std::vector<uint8_t>& bytes,
                   std::string& reason);

    // Mixer: Decode hands over a started sound; the rest is the inner mixer's.
    bool Open() override { return inner_.Open(); }
    void Close() override { inner_.Close(); }
    DShowHLP::Chunk* Decode(const std::string& file, std::string& reason) override;
    void Free(DShowHLP::Chunk* chunk) override { inner_.Free(chunk); }
    void ReserveChannels(int count) override { inner_.ReserveChannels(count); }
    void PlayOnce(int channel, DShowHLP::Chunk* chunk, uint32_t fromMs) override {
        inner_.PlayOnce(channel, chunk, fromMs);
    }
    void Halt(int channel) override { inner_.Halt(channel); }

private:
    struct Job {
        bool done = false, taken = false, failed = false;
        ImageFrame frame;
        std::vector<uint8_t> bytes;
        DShowHLP::Chunk* chunk = nullptr;
        std::string reason;
    };
    Job& Start(const std::string& key, std::function<void(Job&)> work);
    Job* WaitFor(const std::string& key);
    void Work();

    DShowHLP::Mixer& inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Job> jobs_;
    std::deque<std::pair<Job*, std::function<void(Job&)>>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
