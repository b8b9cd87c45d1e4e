/*
 * Writes a frame as a PNG named by local time, and runs that work through a queue with one worker
 * thread. Save queues a shot under the lock and wakes Run, which takes shots in the order they
 * came and reports each through Tell. The Emscripten build has no worker, so there Save does it
 * all before returning.
 */
#include "app/Screenshot.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/Page.h"
#include "app/UserFolders.h"
#include "platform/FileWrite.h"
#include "platform/PngWrite.h"
#include "platform/Utf8Path.h"

uint32_t ScreenshotEvent = 0;

bool SaveScreenshot(const ImageFrame& frame, long frameNumber, std::time_t when) {
    namespace fs = std::filesystem;
    const std::string folder = ScreenshotFolder();
    std::error_code ec;
    const fs::path place = Utf8Path(folder);
    if (folder.empty() || (!fs::is_directory(place, ec) && !fs::create_directories(place, ec))) {
        std::fprintf(stderr, "stgame: no screenshot: cannot make the folder %s\n",
                     folder.empty() ? "(no home folder)" : folder.c_str());
        return false;
    }
    char stamp[32];
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path file = place / (std::string("vortanix-") + stamp + ".png");
    // A second shot within the same second finds the plain name taken and gets "-2", the next one
    // "-3".
    for (int n = 2; fs::exists(file, ec) && n < 1000; ++n)
        file = place / (std::string("vortanix-") + stamp + "-" + std::to_string(n) + ".png");
    const std::string name = Utf8Name(file);
    std::string png, why;
    if (!EncodePng(frame, png, why) || !WriteWholeFile(name, png, why)) {
        std::fprintf(stderr, "stgame: no screenshot: %s\n", why.c_str());
        return false;
    }
    std::fprintf(stderr, "stgame: screenshot of frame %ld saved to %s\n", frameNumber,
                 name.c_str());
    HandFileToPage(PageFile::Screenshot, name);
    return true;
}

namespace {

void Tell(bool saved) {
    SDL_Event event{};
    event.type = ScreenshotEvent;
    event.user.code = saved ? 1 : 0;
    SDL_PushEvent(&event);
}

} // namespace

ScreenshotSaver::ScreenshotSaver() {
    // Registered once per process: a later saver reuses the same event type.
    if (ScreenshotEvent == 0)
        ScreenshotEvent = SDL_RegisterEvents(1);
#ifndef __EMSCRIPTEN__
    worker_ = std::thread([this] { Run(); });
#endif
}

void ScreenshotSaver::Finish() {
    {
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    wake_.notify_one();
    // Not joinable on a second call, as when the destructor follows an explicit Finish.
    if (worker_.joinable())
        worker_.join();
}

void ScreenshotSaver::Save(ImageFrame frame, long frameNumber) {
    // Taken at the hand-over, so a shot that waits in the queue still carries its own time.
    const std::time_t now = std::time(nullptr);
#ifdef __EMSCRIPTEN__
    Tell(SaveScreenshot(frame, frameNumber, now)); // no threads in the page
#else
    {
        std::lock_guard<std::mutex> hold(lock_);
        shots_.push_back({std::move(frame), frameNumber, now});
    }
    wake_.notify_one();
#endif
}

void ScreenshotSaver::Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return stop_ || !shots_.empty(); });
        if (shots_.empty())
            return; // stopping, with nothing left to write
        Shot shot = std::move(shots_.front());
        shots_.pop_front();
        // Encoding and writing run unlocked, so Save never waits for the disk.
        hold.unlock();
        Tell(SaveScreenshot(shot.frame, shot.number, shot.when));
        hold.lock();
    }
}
