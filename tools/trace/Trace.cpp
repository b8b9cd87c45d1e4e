/*
 * Replays scripted key presses through the game and writes, for each chosen frame, its full call
 * text or one line of frame number and hash. Options and key events are parsed first, with
 * failures returned as false plus a message. RunTrace then resets the game and, frame by frame,
 * delivers the due keys, draws into the recorder and writes the result. A sink, when given,
 * receives the same draw calls for the written frames. The game's state is global, so a run begins
 * by resetting it.
 */
#include "tools/trace/Trace.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sstream>

#include "game/Frame.h"
#include "game/Keys.h"
#include "game/World.h"
#include "platform/FileRead.h"
#include "tools/trace/Recorder.h"
#include "tools/trace/Tee.h"

namespace {

constexpr long MaxFrames = 100000000; // keeps a typo from running for days
// 64 MiB.
constexpr uint64_t MaxInputBytes = 64 << 20;

// Accepts only text that is a number to its last character: "12x", "" and an overflowing value all
// fail. A minus sign is accepted, so callers check the range themselves.
bool ParseLong(std::string_view text, long& value) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

} // namespace

// Sets only the fields whose options appear, leaving the caller's defaults in the rest; a repeated
// option takes its last value. On failure `o` may already hold the options read before the bad
// one.
bool ParseTraceArgs(int argc, char** argv, TraceOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Moves `i` onto the value, so the loop's own step then skips it. The next argument is
        // taken as it is, even if it looks like an option: "--png --lines" names a folder
        // "--lines".
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--lines") {
            o.lines = true;
        } else if (arg == "--edition") {
            if (!value(v))
                return false;
            if (v != "a" && v != "b") {
                error = "--edition takes a or b, not '" + std::string(v) + "'";
                return false;
            }
            o.secondEdition = v == "b";
        } else if (arg == "--frames" || arg == "--from") {
            if (!value(v))
                return false;
            long n = 0;
            if (!ParseLong(v, n) || n < 1 || n > MaxFrames) {
                error = std::string(arg) + " takes a whole number from 1 to " +
                        std::to_string(MaxFrames) + ", not '" + std::string(v) + "'";
                return false;
            }
            (arg == "--frames" ? o.frames : o.from) = n;
        } else if (arg == "--input") {
            if (!value(v))
                return false;
            o.input = v;
        } else if (arg == "--png") {
            if (!value(v))
                return false;
            o.png = v;
        } else {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    return true;
}

bool LoadKeyEvents(const std::string& path, std::vector<KeyEvent>& events, std::string& error) {
    // Read as the game reads its assets: never blocking on a FIFO, only a
    // regular file, its size capped before it is read.
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(path, MaxInputBytes, bytes, why, true)) {
        error = path + ": " + why;
        return false;
    }
    return ParseKeyEvents(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path, events,
        error);
}

bool ParseKeyEvents(std::string_view text, const std::string& path, std::vector<KeyEvent>& events,
                    std::string& error) {
    std::istringstream in{std::string(text)};
    std::string line;
    long number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so messages give the true line
        // number in the file.
        ++number;
        // getline strips only '\n'; a file with CRLF endings would otherwise leave '\r' on the
        // last field.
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
        // An empty `vk` means fewer than three fields, a readable `extra` more than three. A note
        // after the key code is therefore refused: '#' starts a comment only as the first
        // character after any indent.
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
    // DeliverKeyEvents stops at the first later event, so the list must be in frame order.
    // Stability keeps file order within a frame: a "5 down 32" followed by "5 up 32" stays a press
    // and then a release.
    std::stable_sort(events.begin(), events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
    return true;
}

// `next` is the caller's cursor into the sorted list and moves past each delivered event, so none
// is sent twice. With `<=`, an event from an earlier frame that is still waiting goes out as well.
void DeliverKeyEvents(const std::vector<KeyEvent>& events, size_t& next, long frame) {
    for (; next < events.size() && events[next].frame <= frame; ++next) {
        const KeyEvent& e = events[next];
        DeliverKey(e.vk, e.down ? KeyAction::Down : KeyAction::Up);
    }
}

void RunTrace(const TraceOptions& o, const std::vector<KeyEvent>& events, std::FILE* out,
              TraceFrameSink* sink) {
    // Set ahead of ResetGame so that the edition is already in place when the game is reset.
    SecondEdition = o.secondEdition;
    ResetGame();
    TraceRecorder recorder(o.lines);
    size_t next = 0;
    for (long n = 1; n <= o.frames; ++n) {
        DeliverKeyEvents(events, next, n);
        // Frames before `from` are still drawn into the recorder, only not written. The loop has
        // no other step that runs the game, so skipping them would change what the later frames
        // show.
        const bool written = n >= o.from;
        // Clears the previous frame's record, so it has to come before DrawFrame. StageTime is
        // read here, before drawing.
        recorder.BeginFrame(static_cast<int32_t>(n), StageTime);
        if (written && sink) {
            // The recorder comes first and the sink's target second. Sounds go to the recorder
            // alone.
            TeeTarget tee(recorder, sink->BeginFrame(n));
            DrawFrame(tee, recorder);
            sink->EndFrame(n);
        } else {
            DrawFrame(recorder, recorder);
        }
        if (!written)
            continue;
        if (o.lines) {
            const std::string& lines = recorder.Lines();
            std::fwrite(lines.data(), 1, lines.size(), out);
        } else {
            // Room enough: at most 24 characters of number, a space, 16 hex digits and a newline
            // make 42.
            char buf[48];
            char* p = std::to_chars(buf, buf + 24, n).ptr;
            *p++ = ' ';
            const uint64_t hash = recorder.Digest();
            // Sixteen digits, highest first, with leading zeros kept: a hash of 0x1f ends in
            // "001f" after twelve more zeros.
            for (int shift = 60; shift >= 0; shift -= 4)
                *p++ = "0123456789abcdef"[(hash >> shift) & 0xF];
            *p++ = '\n';
            std::fwrite(buf, 1, static_cast<size_t>(p - buf), out);
        }
    }
    // `out` is flushed but left open, as it belongs to the caller.
    std::fflush(out);
}
