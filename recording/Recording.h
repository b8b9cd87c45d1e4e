// Recordings of a run's input, in the input-file format (so that
// stgame_trace --input replays them headless): reading a whole recording,
// and writing one as the run goes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "game/Keys.h"
#include "recording/InputFile.h"
#include "recording/RunFile.h"

struct Recording {
    std::vector<KeyEvent> events; // in delivery order
    long frames = 0;              // the run's last frame
    long startAt = 1;             // the first frame shown (RecordingHeader)
};

// Reads a recording made by the edition `world` plays, which the program
// `program` is. False with "FILE:LINE: why" when it is not a recording, was
// made by the other edition, was cut off, or holds a bad line. `warning`
// tells of a recording from another version.
bool LoadRecording(const std::string& path, const World& world, const char* program,
                   Recording& recording, std::string& error, std::string& warning);

// Writes every change of the keyboard tables as an input line, flushed at
// once, into a RunFile: the recording replaces its name only when closed.
class InputRecorder final : public KeyEventSink {
public:
    // Of the run `world` plays: its edition, and each change's frame.
    explicit InputRecorder(const World& world) : world_(world) {}
    // Writes the header, for a run whose first frame shown is `startAt`;
    // false with the reason when the file cannot be written.
    bool Open(const std::string& path, long startAt, std::string& error);
    void KeyChanged(int vk, bool down) override;
    // Writes the end line, the run's last frame, and puts the recording in
    // place of its name. False when it could not be written (told).
    bool Close();

private:
    const World& world_;
    RunFile file_;
};
