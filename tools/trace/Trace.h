// stgame_trace: runs the core headless and writes what each frame draws and plays.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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

struct KeyEvent {
    long frame; // delivered before this frame
    bool down;
    int vk;
};

// The first line of every recording the game writes. Its header follows:
//   # edition a|b
//   # version <version>
//   # start-at <frame>    (only when the run began there; older recordings lack it)
// Input files without it have no header; every '#' line is a comment to the
// event parser, so a recording is an input file too.
constexpr const char* RecordingMagic = "# VORTANIX input recording";

struct RecordingHeader {
    bool present = false; // the text begins with RecordingMagic
    bool secondEdition = false;
    std::string version;
    // The first frame shown: those before it ran unseen, with no key held.
    long startAt = 1;
    size_t lines = 0; // how many lines the header takes
};

// The highest frame a run may start at: ten passes of the stage, which the
// game runs through unseen in a few seconds.
constexpr long MaxStartAt = 143000;

// All return false with a message in `error` naming what is wrong.
bool ParseTraceArgs(int argc, char** argv, TraceOptions& options, std::string& error);
// What --help and --version print.
std::string TraceUsageText();
std::string TraceVersionText();
// The header at the start of `text`: none is no fault; a bad one is, with
// "PATH:LINE: why".
bool ParseRecordingHeader(std::string_view text, const std::string& path, RecordingHeader& header,
                          std::string& error);
// The events of an input file, and its header when it is a recording.
bool LoadKeyEvents(const std::string& path, std::vector<KeyEvent>& events, std::string& error,
                   RecordingHeader* header = nullptr);
// A recording's header decides the edition and, unless --from was given, the
// first frame written; an --edition that says otherwise is refused.
bool ApplyRecordingHeader(const RecordingHeader& header, const std::string& path,
                          TraceOptions& options, std::string& error);
// The same on the file's text; `path` names it in errors.
bool ParseKeyEvents(std::string_view text, const std::string& path, std::vector<KeyEvent>& events,
                    std::string& error);

// Delivers the events of `frame` through DeliverKey, as key messages do.
// `next` walks `events` from one frame to the next.
void DeliverKeyEvents(World& world, const std::vector<KeyEvent>& events, size_t& next, long frame);

// Runs frames, delivering `events`, until FrameCount reaches `last`, drawing
// and playing nothing: a fast-forward.
void RunFramesUnseen(World& world, long last, const std::vector<KeyEvent>& events, size_t& next);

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
