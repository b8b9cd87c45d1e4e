// What the window does with recordings: replays one, and logs each painted
// frame's digest.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Paint.h"
#include "app/WindowProc.h"
#include "game/World.h"
#include "recording/Recording.h"
#include "recording/Tee.h"
#include "recording/TraceRecorder.h"
#include "recording/Unseen.h"

class ReplayRun;

// The window's side of a replay and of the digest log.
class FrameLog final : public FrameObserver {
public:
    FrameLog();
    ~FrameLog() override;
    void Replay(Recording recording);
    // The replay, if this is one.
    ReplayRun* Replaying() { return replay_.get(); }
    // Runs a replay's frames before its first shown one, unseen.
    void SkipToStart();
    // Each painted frame's "<n> <digest>" line, as stgame_trace writes it.
    // The log grows beside its name, which it replaces when closed.
    bool OpenDigests(const std::string& path, std::string& error);
    // Puts the digest log in place; false when it could not be written (told).
    bool CloseDigests() { return !digests_.IsOpen() || digests_.Close(); }
    bool Active() const { return replay_ || digests_.IsOpen(); }

    void BeforeFrame(int32_t frame) override;
    RenderTarget& Target(RenderTarget& device) override;
    SoundPlayer& Sound(SoundPlayer& sound) override;
    void AfterFrame(int32_t frame) override;
    bool Finished() const override;

private:
    std::unique_ptr<ReplayRun> replay_;
    Unseen silent_; // a replay's sound away from normal speed
    RunFile digests_;
    TraceRecorder recorder_{false}; // digests only
    std::optional<TeeTarget> target_;
    std::optional<TeeSound> sound_;
};
