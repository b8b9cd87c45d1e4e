#include "tools/trace/Trace.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>

#include "game/Frame.h"
#include "game/Keys.h"
#include "game/World.h"
#include "platform/FileRead.h"
#include "tools/trace/OptionTable.h"
#include "tools/trace/Recorder.h"
#include "tools/trace/Tee.h"
#include "tools/trace/Unseen.h"

#ifndef VX_VERSION
#error "build with VX_VERSION set to the project's version"
#endif

namespace {

constexpr long MaxFrames = 100000000; // keeps a typo from running for days
constexpr uint64_t MaxInputBytes = 64 << 20;

bool ParseLong(std::string_view text, long& value) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

} // namespace

namespace {

// Each option's value read into TraceOptions; the same table prints --help.
bool ReadFrameNumber(long& field, std::string_view v, std::string& error) {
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
         o.editionGiven = true;
         return error.empty();
     }},
    {"--frames", "N", "how many frames to run (default 14300, the whole stage)",
     [](TraceOptions& o, std::string_view v, std::string& error) {
         return ReadFrameNumber(o.frames, v, error);
     }},
    {"--from", "K", "write only frames K and on (default 1, or the recording's)",
     [](TraceOptions& o, std::string_view v, std::string& error) {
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

bool ParseRecordingHeader(std::string_view text, const std::string& path, RecordingHeader& header,
                          std::string& error) {
    header = RecordingHeader{};
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size() && lines.size() < 4;) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    if (lines.empty() || lines[0] != RecordingMagic)
        return true;
    header.present = true;
    auto bad = [&](size_t number, const std::string& why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    if (lines.size() < 3)
        return bad(lines.size() + 1, "the recording ends inside its header: it is truncated");
    if (lines[1] != "# edition a" && lines[1] != "# edition b")
        return bad(2,
                   "expected '# edition a' or '# edition b', not '" + std::string(lines[1]) + "'");
    header.secondEdition = lines[1].back() == 'b';
    constexpr std::string_view version = "# version ";
    if (!lines[2].starts_with(version))
        return bad(3, "expected '# version <version>', not '" + std::string(lines[2]) + "'");
    header.version = lines[2].substr(version.size());
    header.lines = 3;
    constexpr std::string_view startAt = "# start-at ";
    if (lines.size() > 3 && lines[3].starts_with(startAt)) {
        if (!ParseLong(lines[3].substr(startAt.size()), header.startAt) || header.startAt < 1 ||
            header.startAt > MaxStartAt)
            return bad(4, "expected '# start-at N' with N a whole number from 1 to " +
                              std::to_string(MaxStartAt) + ", not '" + std::string(lines[3]) + "'");
        header.lines = 4;
    }
    return true;
}

bool ApplyRecordingHeader(const RecordingHeader& header, const std::string& path,
                          TraceOptions& options, std::string& error) {
    if (!header.present)
        return true;
    if (options.editionGiven && options.secondEdition != header.secondEdition) {
        error = std::string("--edition ") + (options.secondEdition ? "b" : "a") + ": " + path +
                " is a recording of edition " + (header.secondEdition ? "b" : "a");
        return false;
    }
    options.secondEdition = header.secondEdition;
    if (!options.fromGiven)
        options.from = header.startAt;
    return true;
}

bool LoadKeyEvents(const std::string& path, std::vector<KeyEvent>& events, std::string& error,
                   RecordingHeader* header) {
    // Read as the game reads its assets: never blocking on a FIFO, only a
    // regular file, its size capped before it is read.
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(path, MaxInputBytes, bytes, why, true)) {
        error = path + ": " + why;
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    RecordingHeader unused;
    return ParseRecordingHeader(text, path, header ? *header : unused, error) &&
           ParseKeyEvents(text, path, events, error);
}

bool ParseKeyEvents(std::string_view text, const std::string& path, std::vector<KeyEvent>& events,
                    std::string& error) {
    std::istringstream in{std::string(text)};
    std::string line;
    long number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream fields(line);
        std::string frame, action, vk, extra;
        fields >> frame >> action >> vk;
        auto bad = [&](const std::string& why) {
            error = path + ":" + std::to_string(number) + ": " + why + ": '" + line + "'";
            return false;
        };
        if (vk.empty() || (fields >> extra))
            return bad("expected '<frame> down|up <vk>'");
        KeyEvent e{};
        if (!ParseLong(frame, e.frame) || e.frame < 1)
            return bad("frame must be a whole number of at least 1");
        if (action != "down" && action != "up")
            return bad("action must be 'down' or 'up'");
        e.down = action == "down";
        long code = -1;
        if (!ParseLong(vk, code) || code < 0 || code > 255)
            return bad("key must be a virtual-key code from 0 to 255");
        e.vk = static_cast<int>(code);
        events.push_back(e);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
    return true;
}

void DeliverKeyEvents(World& world, const std::vector<KeyEvent>& events, size_t& next, long frame) {
    for (; next < events.size() && events[next].frame <= frame; ++next) {
        const KeyEvent& e = events[next];
        DeliverKey(world, e.vk, e.down ? KeyAction::Down : KeyAction::Up);
    }
}

void RunFramesUnseen(World& world, long last, const std::vector<KeyEvent>& events, size_t& next) {
    Unseen unseen;
    while (world.FrameCount < last) {
        DeliverKeyEvents(world, events, next, static_cast<long>(world.FrameCount) + 1);
        DrawFrame(world, unseen, unseen);
    }
}

void RunTrace(const TraceOptions& o, const std::vector<KeyEvent>& events, std::FILE* out,
              TraceFrameSink* sink) {
    // A world of its own, as at program start.
    const auto world = std::make_unique<World>();
    world->SecondEdition = o.secondEdition;
    ResetGame(*world);
    TraceRecorder recorder(o.lines);
    size_t next = 0;
    for (long n = 1; n <= o.frames; ++n) {
        DeliverKeyEvents(*world, events, next, n);
        const bool written = n >= o.from;
        recorder.BeginFrame(static_cast<int32_t>(n), world->StageTime);
        if (written && sink) {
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
            char buf[48];
            char* p = std::to_chars(buf, buf + 24, n).ptr;
            *p++ = ' ';
            const uint64_t hash = recorder.Digest();
            for (int shift = 60; shift >= 0; shift -= 4)
                *p++ = "0123456789abcdef"[(hash >> shift) & 0xF];
            *p++ = '\n';
            std::fwrite(buf, 1, static_cast<size_t>(p - buf), out);
        }
    }
    std::fflush(out);
}
