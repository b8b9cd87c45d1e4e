// The input-file format: lines of '<frame> down|up <vk>', '#' lines being
// comments, and a recording's header at the start; reading it, and handing
// its events to the game as key messages would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct World;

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

// A whole number, all of `text`.
bool ParseLong(std::string_view text, long& value);

// The most a recording or input file may be; its bytes are read whole.
constexpr uint64_t MaxInputBytes = 64 << 20;

// Reads an input file as the game reads its assets (never blocking on a
// FIFO, a regular file only, its size capped first) and refuses one that is
// not plain text (UTF-16, say). False with "PATH: why".
bool ReadInputFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Calls each(number, line) for the lines of `text` in place, from 1, a '\r'
// before the '\n' dropped, until it returns false; a last line without its
// '\n' is passed too. The lines are views into `text`: nothing is copied.
template <class Each>
void ForEachLine(std::string_view text, Each each) {
    size_t number = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!each(++number, line) || end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

// All return false with a message in `error` naming what is wrong.
// The header at the start of `text`: none is no fault; a bad one is, with
// "PATH:LINE: why".
bool ParseRecordingHeader(std::string_view text, const std::string& path, RecordingHeader& header,
                          std::string& error);
// The events of an input file, and its header when it is a recording.
bool LoadKeyEvents(const std::string& path, std::vector<KeyEvent>& events, std::string& error,
                   RecordingHeader* header = nullptr);
// The same on the file's text; `path` names it in errors.
bool ParseKeyEvents(std::string_view text, const std::string& path, std::vector<KeyEvent>& events,
                    std::string& error);

// Delivers the events of `frame` through DeliverKey, as key messages do.
// `next` walks `events` from one frame to the next.
void DeliverKeyEvents(World& world, const std::vector<KeyEvent>& events, size_t& next, long frame);

// Runs frames, delivering `events`, until FrameCount reaches `last`, drawing
// and playing nothing: a fast-forward.
void RunFramesUnseen(World& world, long last, const std::vector<KeyEvent>& events, size_t& next);
