#include "recording/Recording.h"

#include <algorithm>
#include <cstdint>

#include "game/World.h"
#include "recording/TextQuote.h"

namespace {

const char* EditionLetter(const World& world) {
    return world.SecondEdition ? "b" : "a";
}

} // namespace

// The file is read once, into memory of its size (capped), and its lines are
// walked in place: a file of millions of lines costs no more than its bytes.
bool LoadRecording(const std::string& path, const World& world, const char* program,
                   Recording& recording, std::string& error, std::string& warning) {
    std::vector<uint8_t> bytes;
    if (!ReadInputFile(path, bytes, error))
        return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto bad = [&](size_t number, const std::string& why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    // The last line, when it has no '\n', and the last that is not blank.
    const std::string endPrefix = "# frames ";
    size_t lines = 0, last = 0, firstEnd = 0;
    std::string_view end;
    ForEachLine(text, [&](size_t number, std::string_view line) {
        lines = number;
        if (line.find_first_not_of(" \t") != std::string_view::npos)
            last = number, end = line;
        if (firstEnd == 0 && line.starts_with(endPrefix))
            firstEnd = number;
        return true;
    });
    if (!text.empty() && text.back() != '\n')
        return bad(lines, "the line is cut off: the recording is truncated");

    RecordingHeader header;
    if (!ParseRecordingHeader(text, path, header, error))
        return false;
    if (!header.present)
        return bad(1, std::string("not a recording: it must begin with '") + RecordingMagic + "'");
    if (header.secondEdition != world.SecondEdition)
        return bad(2, std::string("a recording of edition ") + (header.secondEdition ? "b" : "a") +
                          "; " + program + " plays edition " + EditionLetter(world));
    if (header.version != VX_VERSION)
        warning =
            path + ": recorded by version " + QuoteLine(header.version) + ", played by " VX_VERSION;

    // The end line is written when the run ends; without it the game was
    // killed or the file cut short.
    if (last <= header.lines || !end.starts_with(endPrefix))
        return bad(std::max(last, header.lines),
                   "no '# frames N' line at the end: the recording is truncated");
    // At most what the frame counter holds: the sums below cannot overflow.
    long frames = -1;
    if (!ParseLong(end.substr(endPrefix.size()), frames) || frames < 0 || frames > INT32_MAX)
        return bad(last, "expected '# frames N' with N a whole number from 0 to " +
                             std::to_string(INT32_MAX) + ", not " + QuoteLine(end));
    if (firstEnd != last)
        return bad(firstEnd, "a '# frames' line before the end");
    // The window cannot close during the fast-forward.
    if (frames < header.startAt - 1)
        return bad(last, "the run ends at frame " + std::to_string(frames) +
                             ", before its start at frame " + std::to_string(header.startAt));

    std::vector<KeyEvent> events;
    if (!ParseKeyEvents(text, path, events, error))
        return false;
    // A key can change after the last paint, before the window closed.
    for (const KeyEvent& e : events)
        if (e.frame - 1 > frames) {
            error = path + ": an event for frame " + std::to_string(e.frame) +
                    ", after the last frame " + std::to_string(frames);
            return false;
        }
    recording.events = std::move(events);
    recording.frames = frames;
    recording.startAt = header.startAt;
    return true;
}

bool InputRecorder::Open(const std::string& path, long startAt, std::string& error) {
    if (!file_.Open("--record", path, error))
        return false;
    std::string header = std::string(RecordingMagic) + "\n# edition " + EditionLetter(world_) +
                         "\n# version " VX_VERSION "\n";
    if (startAt > 1)
        header += "# start-at " + std::to_string(startAt) + "\n";
    file_.Line(header);
    return true;
}

// The change takes effect in the next frame the window runs.
void InputRecorder::KeyChanged(int vk, bool down) {
    if (!file_.IsOpen())
        return;
    file_.Line(std::to_string(static_cast<long>(world_.FrameCount) + 1) +
               (down ? " down " : " up ") + std::to_string(vk) + "\n");
}

bool InputRecorder::Close() {
    if (!file_.IsOpen())
        return true;
    file_.Line("# frames " + std::to_string(static_cast<long>(world_.FrameCount)) + "\n");
    return file_.Close();
}
