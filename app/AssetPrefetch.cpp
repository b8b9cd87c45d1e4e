/*
 * Decodes start-up pictures and sounds on worker threads and hands each result to the caller that
 * asks for it. Start files a Job in jobs_ and queues its work, Work runs it and sets done, and
 * WaitFor blocks until then and marks the job taken. Workers and callers share the map and the
 * queue under mutex_, and changed_ signals both new work and finished work. A path not started, or
 * already taken, is loaded on the calling thread.
 */
#include "app/AssetPrefetch.h"

#include <algorithm>

#include "platform/FileRead.h"
#include "platform/ImageLoad.h"

namespace {

// LoadImageFrame's two steps, keeping the bytes read.
bool ReadPicture(const std::string& name, ImageFrame& frame, std::vector<uint8_t>& bytes,
                 std::string& reason) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string why;
    if (!ReadWholeFile(path, MaxPictureFileBytes, bytes, why) ||
        !DecodeImage(bytes.data(), bytes.size(), frame, why)) {
        reason = path + ": " + why;
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace

AssetPrefetch::AssetPrefetch(DShowHLP::Mixer& inner, unsigned workers) : inner_(inner) {
    for (unsigned i = 0; i < workers; ++i)
        workers_.emplace_back([this] { Work(); });
}

void AssetPrefetch::Finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Jobs still queued are dropped undecoded. A worker already inside a job completes it
        // before join returns, so nothing else touches jobs_ in the loop below.
        queue_.clear();
    }
    changed_.notify_all();
    for (std::thread& w : workers_)
        w.join();
    workers_.clear();
    for (auto& [key, job] : jobs_)
        if (!job.taken && job.chunk)
            inner_.Free(job.chunk);
    jobs_.clear();
}

void AssetPrefetch::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        auto [job, work] = std::move(queue_.front());
        queue_.pop_front();
        // Decoding runs unlocked so that the other workers can go on. The pointer stays valid
        // meanwhile because a std::map does not move its entries when Start adds more.
        lock.unlock();
        work(*job); // touches only its own job until done is set
        lock.lock();
        job->done = true;
        changed_.notify_all();
    }
}

AssetPrefetch::Job& AssetPrefetch::Start(const std::string& key, std::function<void(Job&)> work) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A key started twice finds the first job here and queues no second decode.
    auto [it, fresh] = jobs_.try_emplace(key);
    if (fresh && workers_.empty()) { // no threads: the work is done here and now
        lock.unlock();
        work(it->second);
        it->second.done = true;
        return it->second;
    }
    if (fresh)
        queue_.emplace_back(&it->second, std::move(work));
    changed_.notify_one();
    return it->second;
}

AssetPrefetch::Job* AssetPrefetch::WaitFor(const std::string& key) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = jobs_.find(key);
    if (it == jobs_.end() || it->second.taken)
        return nullptr;
    changed_.wait(lock, [&] { return it->second.done; });
    // Takers move the result out of the job, so it is handed over once; a second take of the same
    // path gets null here and loads the file again.
    it->second.taken = true;
    return &it->second;
}

void AssetPrefetch::StartImage(const std::string& path) {
    Start("image:" + path,
          [path](Job& job) { job.failed = !ReadPicture(path, job.frame, job.bytes, job.reason); });
}

void AssetPrefetch::StartSound(const std::string& path) {
    Start("sound:" + path, [this, path](Job& job) {
        job.chunk = inner_.Decode(path, job.reason);
        job.failed = job.chunk == nullptr;
    });
}

void AssetPrefetch::TakeImage(const std::string& path, ImageFrame& frame,
                              std::vector<uint8_t>& bytes, std::string& reason) {
    Job* job = WaitFor("image:" + path);
    if (!job) {
        if (!ReadPicture(path, frame, bytes, reason))
            throw -1;
        return;
    }
    if (job->failed) {
        reason = std::move(job->reason);
        throw -1;
    }
    frame = std::move(job->frame);
    bytes = std::move(job->bytes);
}

DShowHLP::Chunk* AssetPrefetch::Decode(const std::string& file, std::string& reason) {
    Job* job = WaitFor("sound:" + file);
    if (!job)
        return inner_.Decode(file, reason);
    reason = std::move(job->reason);
    return job->chunk;
}
