#include "app/Recording.h"

#include <cerrno>
#include <cstring>

#include "game/Frame.h"

FrameLog::~FrameLog() {
    if (digests_)
        std::fclose(digests_);
}

bool FrameLog::OpenDigests(const std::string& path, std::string& error) {
    digests_ = std::fopen(path.c_str(), "wb");
    if (!digests_)
        error = path + ": cannot write: " + std::strerror(errno);
    return digests_ != nullptr;
}

void FrameLog::SkipToStart() {
    if (replay_)
        RunFramesUnseen(ShellWorld(), replay_->startAt - 1, replay_->events, next_);
}

void FrameLog::BeforeFrame(int32_t frame) {
    if (replay_)
        DeliverKeyEvents(ShellWorld(), replay_->events, next_, frame);
    if (digests_) {
        recorder_.BeginFrame(frame, ShellWorld().StageTime);
    }
}

RenderTarget& FrameLog::Target(RenderTarget& device) {
    if (!digests_)
        return device;
    target_.emplace(device, recorder_);
    return *target_;
}

SoundPlayer& FrameLog::Sound(SoundPlayer& sound) {
    if (!digests_)
        return sound;
    sound_.emplace(sound, recorder_);
    return *sound_;
}

void FrameLog::AfterFrame(int32_t frame) {
    if (!digests_)
        return;
    std::fprintf(digests_, "%ld %016llx\n", static_cast<long>(frame),
                 static_cast<unsigned long long>(recorder_.Digest()));
    std::fflush(digests_);
}
