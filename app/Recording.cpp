#include "app/Recording.h"

#include <cstdio>

#include "game/Frame.h"

bool FrameLog::OpenDigests(const std::string& path, std::string& error) {
    return digests_.Open("--frame-digests", path, error);
}

void FrameLog::SkipToStart() {
    if (replay_)
        RunFramesUnseen(ShellWorld(), replay_->startAt - 1, replay_->events, next_);
}

void FrameLog::BeforeFrame(int32_t frame) {
    if (replay_)
        DeliverKeyEvents(ShellWorld(), replay_->events, next_, frame);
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

SoundPlayer& FrameLog::Sound(SoundPlayer& sound) {
    if (!digests_.IsOpen())
        return sound;
    sound_.emplace(sound, recorder_);
    return *sound_;
}

void FrameLog::AfterFrame(int32_t frame) {
    if (!digests_.IsOpen())
        return;
    char line[48];
    std::snprintf(line, sizeof line, "%ld %016llx\n", static_cast<long>(frame),
                  static_cast<unsigned long long>(recorder_.Digest()));
    digests_.Line(line);
}
