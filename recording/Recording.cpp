#include "recording/Recording.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/World.h"

namespace {

constexpr std::uintmax_t MaxRecordingBytes = 64 << 20;

const char* EditionLetter(const World& world) {
    return world.SecondEdition ? "b" : "a";
}

// A folder or a missing file has no size.
bool ReadAll(const std::string& path, std::string& text, std::string& error) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = path + ": cannot open: " + ec.message();
        return false;
    }
    if (size > MaxRecordingBytes) {
        error = path + ": larger than a recording can be (64 MiB)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    if (!(all << in.rdbuf()) && size > 0) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    text = all.str();
    return true;
}

} // namespace

bool LoadRecording(const std::string& path, const World& world, const char* program,
                   Recording& recording, std::string& error, std::string& warning) {
    std::string text;
    if (!ReadAll(path, text, error))
        return false;
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            error = path + ":" + std::to_string(lines.size() + 1) +
                    ": the line is cut off: the recording is truncated";
            return false;
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    auto bad = [&](size_t number, const std::string& why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    RecordingHeader header;
    if (!ParseRecordingHeader(text, path, header, error))
        return false;
    if (!header.present)
        return bad(1, std::string("not a recording: it must begin with '") + RecordingMagic + "'");
    if (header.secondEdition != world.SecondEdition)
        return bad(2, std::string("a recording of edition ") + (header.secondEdition ? "b" : "a") +
                          "; " + program + " plays edition " + EditionLetter(world));
    if (header.version != VX_VERSION)
        warning = path + ": recorded by version " + header.version + ", played by " VX_VERSION;
    const size_t headerLines = header.lines;

    // The end line is written when the run ends; without it the game was
    // killed or the file cut short.
    size_t last = lines.size();
    while (last > headerLines && lines[last - 1].find_first_not_of(" \t") == std::string::npos)
        --last;
    const std::string endPrefix = "# frames ";
    const std::string& end = lines[last - 1];
    long frames = -1;
    if (last <= headerLines || !end.starts_with(endPrefix))
        return bad(last, "no '# frames N' line at the end: the recording is truncated");
    auto r = std::from_chars(end.data() + endPrefix.size(), end.data() + end.size(), frames);
    if (r.ec != std::errc() || r.ptr != end.data() + end.size() || frames < 0)
        return bad(last, "expected '# frames N' with N a whole number, not '" + end + "'");
    for (size_t i = headerLines; i + 1 < last; ++i)
        if (lines[i].starts_with(endPrefix))
            return bad(i + 1, "a '# frames' line before the end");
    // The window cannot close during the fast-forward.
    if (frames < header.startAt - 1)
        return bad(last, "the run ends at frame " + std::to_string(frames) +
                             ", before its start at frame " + std::to_string(header.startAt));

    std::vector<KeyEvent> events;
    if (!LoadKeyEvents(path, events, error))
        return false;
    // A key can change after the last paint, before the window closed.
    for (const KeyEvent& e : events)
        if (e.frame > frames + 1) {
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
