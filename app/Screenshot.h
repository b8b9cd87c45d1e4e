// F12's pictures, encoded and written off the window thread: the window hands
// over a copy of the frame and goes on with its ticks; a worker finds the
// folder, encodes the PNG, writes it as a temporary file, reads it back and
// renames it, then tells the window how it went with an event.
#pragma once

#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "gfx/Image.h"

// The event of a finished screenshot: user.code 1 when it was saved, 0 when not.
extern uint32_t ScreenshotEvent;

class ScreenshotSaver {
public:
    ScreenshotSaver();
    ~ScreenshotSaver() { Finish(); }
    void Save(ImageFrame frame, long frameNumber);
    // Waits for the pictures already handed over; before SDL goes, as the
    // worker tells each one through SDL's event queue.
    void Finish();

private:
    struct Shot {
        ImageFrame frame;
        long number;
        std::time_t when;
    };
    void Run();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Shot> shots_;
    bool stop_ = false;
    std::thread worker_;
};

// One screenshot, on the calling thread: its line on stderr says where it
// went or why it did not. True when saved.
bool SaveScreenshot(const ImageFrame& frame, long frameNumber, std::time_t when);
