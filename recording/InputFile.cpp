/*
 * Turns the text of an input file into an optional header and a frame-sorted list of key events,
 * then feeds those events to a World as its frames run. LoadKeyEvents reads the bytes once and
 * passes the same text first to the header parser and then to the event parser, which skips the
 * header as '#' lines. Delivery walks the list with a `next` cursor that the caller keeps between
 * calls and that moves forward only, so it relies on the order ParseKeyEvents sorts into.
 */
#include "recording/InputFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "game/Frame.h"
#include "game/Keys.h"
#include "game/World.h"
#include "platform/FileRead.h"
#include "recording/TextQuote.h"
#include "recording/Unseen.h"

// from_chars stops at the first character that does not fit, so the end pointer must be compared
// too: "12x" parses as 12 but ends at 'x' and is refused. Empty text, a leading blank and a
// leading '+' fail as well. `value` may already have changed when this returns false, as with
// "12x".
bool ParseLong(std::string_view text, long& value) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool ParseRecordingHeader(std::string_view text, const std::string& path, RecordingHeader& header,
                          std::string& error) {
    // A caller may pass in a used header; the reset keeps old values from surviving when the text
    // has none.
    header = RecordingHeader{};
    std::vector<std::string_view> lines;
    // The header takes four lines at most, so a long recording is not split to its end here.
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
    // Plain input files leave here successfully, with `present` still false.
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
        return bad(2, "expected '# edition a' or '# edition b', not " + QuoteLine(lines[1]));
    // The check above leaves two possible lines, so the last letter decides.
    header.secondEdition = lines[1].back() == 'b';
    constexpr std::string_view version = "# version ";
    if (!lines[2].starts_with(version))
        return bad(3, "expected '# version <version>', not " + QuoteLine(lines[2]));
    header.version = lines[2].substr(version.size());
    header.lines = 3;
    constexpr std::string_view startAt = "# start-at ";
    // This line is optional. Any other fourth line is left for the event parser, and `lines` stays
    // 3.
    if (lines.size() > 3 && lines[3].starts_with(startAt)) {
        if (!ParseLong(lines[3].substr(startAt.size()), header.startAt) || header.startAt < 1 ||
            header.startAt > MaxStartAt)
            return bad(4, "expected '# start-at N' with N a whole number from 1 to " +
                              std::to_string(MaxStartAt) + ", not " + QuoteLine(lines[3]));
        header.lines = 4;
    }
    return true;
}

bool ReadInputFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::string why;
    if (!ReadWholeFile(path, MaxInputBytes, bytes, why, true)) {
        error = path + ": " + why;
        return false;
    }
    why = NotPlainText({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    if (!why.empty()) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

bool LoadKeyEvents(const std::string& path, std::vector<KeyEvent>& events, std::string& error,
                   RecordingHeader* header) {
    std::vector<uint8_t> bytes;
    if (!ReadInputFile(path, bytes, error))
        return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    RecordingHeader unused;
    // The && keeps a header error from being overwritten, since events are not parsed after one.
    return ParseRecordingHeader(text, path, header ? *header : unused, error) &&
           ParseKeyEvents(text, path, events, error);
}

bool ParseKeyEvents(std::string_view text, const std::string& path, std::vector<KeyEvent>& events,
                    std::string& error) {
    // ForEachLine returns nothing, so a failure inside the lambda is carried out through this
    // flag.
    bool ok = true;
    ForEachLine(text, [&](size_t number, std::string_view line) {
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            return true;
        // Up to four fields, split on blanks: a fourth is one too many.
        std::string_view fields[4];
        size_t count = 0;
        // For "12 down 65" the last search finds no blank, and min turns npos into the line's
        // length; the next `at` is then npos, which ends the loop with count 3. Trailing blanks
        // end it the same way and add no field.
        for (size_t at = first; at < line.size() && count < 4;) {
            const size_t end = std::min(line.find_first_of(" \t", at), line.size());
            fields[count++] = line.substr(at, end - at);
            at = line.find_first_not_of(" \t", end);
        }
        auto bad = [&](const std::string& why) {
            error = path + ":" + std::to_string(number) + ": " + why + ": " + QuoteLine(line);
            ok = false;
            return false;
        };
        if (count != 3)
            return bad("expected '<frame> down|up <vk>'");
        KeyEvent e{};
        if (!ParseLong(fields[0], e.frame) || e.frame < 1)
            return bad("frame must be a whole number of at least 1");
        if (fields[1] != "down" && fields[1] != "up")
            return bad("action must be 'down' or 'up'");
        e.down = fields[1] == "down";
        long code = -1;
        if (!ParseLong(fields[2], code) || code < 0 || code > 255)
            return bad("key must be a virtual-key code from 0 to 255");
        e.vk = static_cast<int>(code);
        events.push_back(e);
        return true;
    });
    // The sort must be stable: "5 down 65" followed by "5 up 65" has to stay a press and then a
    // release. New events are appended to what `events` already held, and the whole vector is
    // sorted, even after a bad line.
    std::stable_sort(events.begin(), events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
    return ok;
}

void DeliverKeyEvents(World& world, const std::vector<KeyEvent>& events, size_t& next, long frame) {
    // Comparing with <= rather than == also delivers events of frames already passed; otherwise
    // one such event would block the cursor for good.
    for (; next < events.size() && events[next].frame <= frame; ++next) {
        const KeyEvent& e = events[next];
        DeliverKey(world, e.vk, e.down ? KeyAction::Down : KeyAction::Up);
    }
}

void RunFramesUnseen(World& world, long last, const std::vector<KeyEvent>& events, size_t& next) {
    Unseen unseen;
    while (world.FrameCount < last) {
        // Keys go in before the frame they belong to, which is one past FrameCount. From
        // FrameCount 0 with `last` 2, this delivers for frames 1 and 2 and leaves events of frame
        // 3 at `next`.
        DeliverKeyEvents(world, events, next, static_cast<long>(world.FrameCount) + 1);
        DrawFrame(world, unseen, unseen);
    }
}
