// stgame_trace: runs the core headless and writes what each frame draws and plays.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "recording/InputFile.h"

class RenderTarget;
struct World;

struct TraceOptions {
    bool secondEdition = false;
    bool editionGiven = false; // --edition was on the command line
    long frames = 14300;
    long from = 1;
    bool fromGiven = false;
    bool lines = false;
    bool help = false, version = false;
    std::string input; // empty: no key is ever pressed
    std::string png;   // folder for rendered frames; empty: none
};

// All return false with a message in `error` naming what is wrong.
bool ParseTraceArgs(int argc, char** argv, TraceOptions& options, std::string& error);
// What --help and --version print.
std::string TraceUsageText();
std::string TraceVersionText();
// A recording's header decides the edition and, unless --from was given, the
// first frame written; an --edition that says otherwise is refused.
bool ApplyRecordingHeader(const RecordingHeader& header, const std::string& path,
                          TraceOptions& options, std::string& error);

// Gets the written frames' drawing calls too, e.g. to render them.
class TraceFrameSink {
public:
    virtual ~TraceFrameSink() = default;
    virtual RenderTarget& BeginFrame(long frame) = 0;
    virtual void EndFrame(long frame) = 0;
};

// Runs the frames on a fresh world and writes the trace to `out`. Events must be in delivery
// order (sorted by frame, file order within a frame).
void RunTrace(const TraceOptions& options, const std::vector<KeyEvent>& events, std::FILE* out,
              TraceFrameSink* sink = nullptr);
