// Recordings of a run's input, in the trace tool's input format (so that
// stgame_trace --input replays them headless), and what the window does with
// them: record, replay, and log each painted frame's digest.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Paint.h"
#include "app/WindowProc.h"
#include "game/World.h"
#include "tools/trace/Recorder.h"
#include "tools/trace/Tee.h"
#include "tools/trace/Trace.h"

struct Recording {
    std::vector<KeyEvent> events; // in delivery order
    long frames = 0;              // the run's last frame
    long startAt = 1;             // the first frame shown (RecordingHeader)
};

// Reads a recording made by this edition. False with "FILE:LINE: why" when it
// is not a recording, was made by the other edition, was cut off, or holds a
// bad line. `warning` tells of a recording from another version.
bool LoadRecording(const std::string& path, Recording& recording, std::string& error,
                   std::string& warning);

// Writes every change of the keyboard tables as an input line, flushed at once.
class InputRecorder final : public KeyEventSink {
public:
    ~InputRecorder() override;
    // Writes the header, for a run whose first frame shown is `startAt`;
    // false with the reason when the file cannot be written.
    bool Open(const std::string& path, long startAt, std::string& error);
    void KeyChanged(int vk, bool down) override;
    // Writes the end line: the run's last frame.
    void Close();

private:
    std::FILE* file_ = nullptr;
};

// The window's side of a replay and of the digest log.
class FrameLog final : public FrameObserver {
public:
    ~FrameLog() override;
    void Replay(Recording recording) { replay_ = std::move(recording); }
    // Runs a replay's frames before its first shown one, unseen.
    void SkipToStart();
    // Each painted frame's "<n> <digest>" line, as stgame_trace writes it.
    bool OpenDigests(const std::string& path, std::string& error);
    bool Active() const { return replay_ || digests_; }

    void BeforeFrame(int32_t frame) override;
    RenderTarget& Target(RenderTarget& device) override;
    SoundPlayer& Sound(SoundPlayer& sound) override;
    void AfterFrame(int32_t frame) override;
    bool Finished() const override { return replay_ && ShellWorld().FrameCount >= replay_->frames; }

private:
    std::optional<Recording> replay_;
    size_t next_ = 0;
    std::FILE* digests_ = nullptr;
    TraceRecorder recorder_{false}; // digests only
    std::optional<TeeTarget> target_;
    std::optional<TeeSound> sound_;
};
