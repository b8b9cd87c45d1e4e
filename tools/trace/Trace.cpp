/*
 * Reads the command line into TraceOptions, lets a recording's header adjust them, then runs the
 * game frame by frame and writes the result. The calls build on each other: ParseTraceArgs notes
 * which options were given, ApplyRecordingHeader uses that to settle edition and first frame, and
 * RunTrace takes the outcome as final. In RunTrace one world lives through the whole loop, so each
 * frame starts from what the earlier ones left.
 */
#include "tools/trace/Trace.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <memory>

#include "app/OptionTable.h"
#include "game/Frame.h"
#include "game/World.h"
#include "recording/Tee.h"
#include "recording/TraceRecorder.h"

#ifndef VX_VERSION
#error "build with VX_VERSION set to the project's version"
#endif

namespace {

// The limit also keeps a parsed frame number within int32_t, to which RunTrace casts it.
constexpr long MaxFrames = 100000000; // keeps a typo from running for days

// Each option's value read into TraceOptions; the same table prints --help.
bool ReadFrameNumber(long& field, std::string_view v, std::string& error) {
    // Success is judged by `error` alone, so it must be empty on entry. The range is tested only
    // once ParseLong has accepted the text; 0 and 100000001 are both refused.
    if (!ParseLong(v, field) || field < 1 || field > MaxFrames)
        error = "not a whole number from 1 to " + std::to_string(MaxFrames) + ": '" +
                std::string(v) + "'";
    return error.empty();
}

const OptionRow<TraceOptions> TraceOptionRows[] = {
    {"--help", nullptr, "show this help and exit",
     [](TraceOptions& o, std::string_view, std::string&) { return o.help = true; }},
    {"--version", nullptr, "show the version and exit",
     [](TraceOptions& o, std::string_view, std::string&) { return o.version = true; }},
    {"--edition", "a|b", "a or b, fixed for the run (default a, or the recording's)",
     [](TraceOptions& o, std::string_view v, std::string& error) {
         if (v != "a" && v != "b")
             error = "not a or b: '" + std::string(v) + "'";
         o.secondEdition = v == "b";
         // Kept apart from the value because an explicit "a" and the default both leave
         // secondEdition false, and ApplyRecordingHeader has to tell them apart.
         o.editionGiven = true;
         return error.empty();
     }},
    {"--frames", "N", "how many frames to run (default 14300, the whole stage)",
     [](TraceOptions& o, std::string_view v, std::string& error) {
         return ReadFrameNumber(o.frames, v, error);
     }},
    {"--from", "K", "write only frames K and on (default 1, or the recording's)",
     [](TraceOptions& o, std::string_view v, std::string& error) {
         // Makes this number win over the first frame named in a recording.
         o.fromGiven = true;
         return ReadFrameNumber(o.from, v, error);
     }},
    {"--input", "FILE", "the key events to deliver (a recording the game made, too)",
     [](TraceOptions& o, std::string_view v, std::string&) {
         o.input = v;
         return true;
     }},
    {"--lines", nullptr, "every line of each written frame, not one digest line",
     [](TraceOptions& o, std::string_view, std::string&) { return o.lines = true; }},
    {"--png", "DIR", "draw the written frames into DIR, one PNG a frame",
     [](TraceOptions& o, std::string_view v, std::string&) {
         o.png = v;
         return true;
     }},
};

} // namespace

bool ParseTraceArgs(int argc, char** argv, TraceOptions& o, std::string& error) {
    return ApplyOptions(argc, argv, TraceOptionRows, std::size(TraceOptionRows), o, error);
}

std::string TraceUsageText() {
    return "usage: stgame_trace [OPTION]...\n"
           "VORTANIX without a window: what each frame draws and plays, as one digest\n"
           "line a frame, the same bytes on every platform.\n"
           "\nOptions:\n" +
           OptionLines(TraceOptionRows, std::size(TraceOptionRows));
}

std::string TraceVersionText() {
    return "stgame_trace (VORTANIX) " VX_VERSION "\n";
}

bool ApplyRecordingHeader(const RecordingHeader& header, const std::string& path,
                          TraceOptions& options, std::string& error) {
    // Key events without a header are accepted, and the options stay as the command line left
    // them.
    if (!header.present)
        return true;
    // Only an explicit --edition can clash: "--edition a" with a recording of b is refused, while
    // no --edition at all simply takes b.
    if (options.editionGiven && options.secondEdition != header.secondEdition) {
        error = std::string("--edition ") + (options.secondEdition ? "b" : "a") + ": " + path +
                " is a recording of edition " + (header.secondEdition ? "b" : "a");
        return false;
    }
    options.secondEdition = header.secondEdition;
    // With startAt 500 and no --from, writing begins at frame 500; with --from 20 it begins at 20.
    if (!options.fromGiven)
        options.from = header.startAt;
    return true;
}

void RunTrace(const TraceOptions& o, const std::vector<KeyEvent>& events, std::FILE* out,
              TraceFrameSink* sink) {
    // A world of its own, as at program start.
    const auto world = std::make_unique<World>();
    // The edition is set before ResetGame and not touched again, so it holds from the first frame
    // to the last.
    world->SecondEdition = o.secondEdition;
    ResetGame(*world);
    TraceRecorder recorder(o.lines);
    size_t next = 0;
    for (long n = 1; n <= o.frames; ++n) {
        // `next` is the position in `events` and carries over from frame to frame, which is why
        // they must come in delivery order. Keys for frame n are handed over before it is drawn.
        DeliverKeyEvents(*world, events, next, n);
        // Frames before `from` are still run, since later ones depend on the world they leave;
        // only their output is skipped. If `from` is greater than `frames`, nothing is written.
        const bool written = n >= o.from;
        recorder.BeginFrame(static_cast<int32_t>(n), world->StageTime);
        if (written && sink) {
            // The tee stands for both the recorder and the sink, so the trace is still taken while
            // pictures are drawn. Sounds go to the recorder alone.
            TeeTarget tee(recorder, sink->BeginFrame(n));
            DrawFrame(*world, tee, recorder);
            sink->EndFrame(n);
        } else {
            DrawFrame(*world, recorder, recorder);
        }
        if (!written)
            continue;
        if (o.lines) {
            const std::string& lines = recorder.Lines();
            std::fwrite(lines.data(), 1, lines.size(), out);
        } else {
            // At most 24 characters for the number, a space, 16 hash digits and a line end: 42 of
            // the 48 bytes.
            char buf[48];
            char* p = std::to_chars(buf, buf + 24, n).ptr;
            *p++ = ' ';
            const uint64_t hash = recorder.Digest();
            // Goes from the top four bits down and keeps leading zeros, so a hash of 0x1f on frame
            // 7 gives "7 000000000000001f".
            for (int shift = 60; shift >= 0; shift -= 4)
                *p++ = "0123456789abcdef"[(hash >> shift) & 0xF];
            *p++ = '\n';
            std::fwrite(buf, 1, static_cast<size_t>(p - buf), out);
        }
    }
    std::fflush(out);
}
