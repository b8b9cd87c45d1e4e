/*
 * Connects the paint cycle to a replay and to the digest log, either of which may be absent.
 * BeforeFrame has the replay deliver its keys and starts the recorder on the frame; Target and
 * Sound then wrap what the frame uses, and AfterFrame writes the recorder's digest as a line.
 */
#include "app/Recording.h"

#include <cstdio>

#include "app/Replay.h"
#include "game/Frame.h"

// Constructor and destructor are defined here because destroying the unique_ptr needs the full
// ReplayRun type, which the header just declares.
FrameLog::FrameLog() = default;

FrameLog::~FrameLog() = default;

void FrameLog::Replay(Recording recording) {
    replay_ = std::make_unique<ReplayRun>(ShellWorld(), std::move(recording));
}

bool FrameLog::Finished() const {
    return replay_ && replay_->Finished();
}

bool FrameLog::OpenDigests(const std::string& path, std::string& error) {
    return digests_.Open("--frame-digests", path, error);
}

void FrameLog::SkipToStart() {
    if (replay_)
        replay_->Begin();
}

void FrameLog::BeforeFrame(int32_t frame) {
    if (replay_)
        replay_->BeforeFrame(frame);
    if (digests_.IsOpen()) {
        recorder_.BeginFrame(frame, ShellWorld().StageTime);
    }
}

RenderTarget& FrameLog::Target(RenderTarget& device) {
    if (!digests_.IsOpen())
        return device;
    target_.emplace(device, recorder_);
    return *target_;
}

SoundPlayer& FrameLog::Sound(SoundPlayer& device) {
    SoundPlayer& sound = replay_ && !replay_->Audible() ? silent_ : device;
    if (!digests_.IsOpen())
        return sound;
    // Wraps whichever player was chosen above, so a silenced replay is logged too.
    sound_.emplace(sound, recorder_);
    return *sound_;
}

void FrameLog::AfterFrame(int32_t frame) {
    if (replay_)
        replay_->AfterFrame(frame);
    if (!digests_.IsOpen())
        return;
    char line[48];
    std::snprintf(line, sizeof line, "%ld %016llx\n", static_cast<long>(frame),
                  static_cast<unsigned long long>(recorder_.Digest()));
    digests_.Line(line);
}
