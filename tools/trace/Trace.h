// stgame_trace: runs the core headless and writes what each frame draws and plays.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class RenderTarget;

struct TraceOptions {
    bool secondEdition = false;
    long frames = 14300;
    long from = 1;
    bool lines = false;
    std::string input; // empty: no key is ever pressed
    std::string png;   // folder for rendered frames; empty: none
};

struct KeyEvent {
    long frame; // delivered before this frame
    bool down;
    int vk;
};

// Both return false with a message in `error` naming what is wrong.
bool ParseTraceArgs(int argc, char** argv, TraceOptions& options, std::string& error);
bool LoadKeyEvents(const std::string& path, std::vector<KeyEvent>& events, std::string& error);
// The same on the file's text; `path` names it in errors.
bool ParseKeyEvents(std::string_view text, const std::string& path, std::vector<KeyEvent>& events,
                    std::string& error);

// Delivers the events of `frame` through DeliverKey, as key messages do.
// `next` walks `events` from one frame to the next.
void DeliverKeyEvents(const std::vector<KeyEvent>& events, size_t& next, long frame);

// Gets the written frames' drawing calls too, e.g. to render them.
class TraceFrameSink {
public:
    virtual ~TraceFrameSink() = default;
    virtual RenderTarget& BeginFrame(long frame) = 0;
    virtual void EndFrame(long frame) = 0;
};

// Runs the frames and writes the trace to `out`. Events must be in delivery
// order (sorted by frame, file order within a frame).
void RunTrace(const TraceOptions& options, const std::vector<KeyEvent>& events, std::FILE* out,
              TraceFrameSink* sink = nullptr);
