/*
 * Plays a recording on the world and lets a viewer pause, step, seek and change speed. OnControl
 * just sets state; BeforePaint acts on it, running unseen frames until the world stands one short
 * of the frame to show, and the paint then runs that one. Frames of both kinds pass through
 * BeforeFrame and AfterFrame, which deliver the recorded keys and keep copies of the world.
 * Seeking back restores such a copy and runs on from it.
 */
#include "app/Replay.h"

#include <algorithm>
#include <cstdio>

#include "app/EventLoop.h"
#include "game/Frame.h"
#include "game/World.h"
#include "gfx/Device.h"
#include "recording/Unseen.h"

namespace {

constexpr uint32_t BarAfterControlMs = 1500;
constexpr double FrameSeconds = 0.033;

// Frame 1 is time zero. Frame 2003 is 2002 * 0.033 = 66.066 seconds, cut to 660 tenths, and reads
// "1:06.0".
std::string Clock(long frame) {
    const double seconds = static_cast<double>(std::max(frame - 1, 0L)) * FrameSeconds;
    const long tenths = static_cast<long>(seconds * 10);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

const char* SpeedName(ReplaySpeed speed) {
    switch (speed) {
        case ReplaySpeed::Half:
            return "0.5x";
        case ReplaySpeed::Normal:
            return "1x";
        case ReplaySpeed::Double:
            return "2x";
        case ReplaySpeed::Quadruple:
            return "4x";
        case ReplaySpeed::Fastest:
            return "fastest";
    }
    return "";
}

// A range of a single frame counts as complete, which also avoids dividing by zero.
float ProgressFractionOf(long frame, long first, long last) {
    return last > first ? static_cast<float>(frame - first) / static_cast<float>(last - first)
                        : 1.0f;
}

} // namespace

const char* const ReplayKeysHelp =
    "\nKeys of a replay (--replay), none of them seen by the game:\n"
    "  P or Pause            pause and resume, with the progress bar shown\n"
    "  .                     one frame forward, while paused\n"
    "  [ and ], PgUp, PgDn   10 seconds back and forward\n"
    "  Home and End          to the first and to the last frame\n"
    "  1 2 3 4 5             speed 0.5x, 1x, 2x, 4x, as fast as it goes; sound at 1x only\n";

// `speed` is written for the keys 1 to 5 and left alone otherwise.
ReplayKey ReplayKeyOf(const SDL_Keysym& key, ReplaySpeed& speed) {
    if ((key.mod & (KMOD_ALT | KMOD_CTRL | KMOD_GUI)) != 0)
        return ReplayKey::None;
    constexpr ReplaySpeed Speeds[] = {ReplaySpeed::Half, ReplaySpeed::Normal, ReplaySpeed::Double,
                                      ReplaySpeed::Quadruple, ReplaySpeed::Fastest};
    if (key.sym >= SDLK_1 && key.sym <= SDLK_5) {
        speed = Speeds[key.sym - SDLK_1];
        return ReplayKey::Speed;
    }
    switch (key.sym) {
        case SDLK_p:
        case SDLK_PAUSE:
            return ReplayKey::Pause;
        case SDLK_PERIOD:
            return ReplayKey::Step;
        case SDLK_LEFTBRACKET:
        case SDLK_PAGEUP:
            return ReplayKey::Back;
        case SDLK_RIGHTBRACKET:
        case SDLK_PAGEDOWN:
            return ReplayKey::Forward;
        case SDLK_HOME:
            return ReplayKey::Start;
        case SDLK_END:
            return ReplayKey::End;
        default:
            return ReplayKey::None;
    }
}

ReplayRun::ReplayRun(World& world, Recording recording)
    : world_(world), recording_(std::move(recording)) {}

// Stops one frame short, so that the first paint shows First(). The copy taken here is what MoveTo
// falls back on when no later one fits, so this must run before any seek.
void ReplayRun::Begin() {
    RunUnseen(First() - 1, INT64_MAX);
    start_.Take(world_);
}

// Never below First(), which keeps the range of SeekTo's clamp valid when the recording ends
// before its first shown frame.
long ReplayRun::Last() const {
    return std::max(recording_.frames, First());
}

long ReplayRun::Shown() const {
    return world_.FrameCount;
}

// Once the viewer has used a control the run no longer ends by itself; BeforePaint pauses at the
// end instead.
bool ReplayRun::Finished() const {
    return !viewer_ && Shown() >= recording_.frames;
}

void ReplayRun::OnControl(ReplayKey key, ReplaySpeed speed) {
    switch (key) {
        case ReplayKey::None:
            return;
        case ReplayKey::Pause:
            TogglePause();
            break;
        case ReplayKey::Step:
            Step();
            break;
        case ReplayKey::Back:
            // Counts from the target while a seek is under way, so quick presses add up: two of
            // them move by twice SeekFrames, wherever the world has got to.
            SeekTo((Seeking() ? seekTo_ : Shown()) - SeekFrames);
            break;
        case ReplayKey::Forward:
            SeekTo((Seeking() ? seekTo_ : Shown()) + SeekFrames);
            break;
        case ReplayKey::Start:
            SeekTo(First());
            break;
        case ReplayKey::End:
            SeekTo(Last());
            break;
        case ReplayKey::Speed:
            SetSpeed(speed);
            break;
    }
    barUntilMs_ = SDL_GetTicks() + BarAfterControlMs;
    UpdateScreen(SDL_GetTicks());
}

void ReplayRun::TogglePause() {
    viewer_ = true;
    paused_ = !paused_;
    stepDue_ = false;
    if (audio_)
        audio_->SetPaused(paused_);
}

void ReplayRun::Step() {
    viewer_ = true;
    // The step itself waits for the next BeforePaint. During a seek it is ignored, since the seek
    // will paint its own frame.
    if (paused_ && !Seeking())
        stepDue_ = musicLost_ = true;
}

void ReplayRun::SeekTo(long frame) {
    viewer_ = true;
    // The target is kept inside the shown range; BeforePaint sets it back to 0 on arrival.
    seekTo_ = std::clamp(frame, First(), Last());
    stepDue_ = false;
    musicLost_ = true;
    if (audio_)
        audio_->StopAll();
}

void ReplayRun::SetSpeed(ReplaySpeed speed) {
    viewer_ = true;
    // Sound changes just when normal speed is entered or left; going from 2x to 4x touches nothing
    // here.
    if ((speed == ReplaySpeed::Normal) != (speed_ == ReplaySpeed::Normal) && audio_) {
        audio_->StopAll();
        musicLost_ = true;
    }
    speed_ = speed;
}

// Returns whether a frame should be painted now. Seeking is tested before pausing, so a seek made
// while paused still runs and paints its target, after which the pause holds again.
bool ReplayRun::BeforePaint(int64_t deadlineNs) {
    bool draw = false;
    if (Seeking()) {
        // A long seek spreads over several calls: each runs until the deadline, nothing is drawn
        // before the target is next, and the next call goes on from where the world stands.
        MoveTo(seekTo_ - 1);
        RunUnseen(seekTo_ - 1, deadlineNs);
        draw = Shown() == seekTo_ - 1;
        if (draw)
            seekTo_ = 0;
    } else if (Shown() >= Last()) {
        // The viewer took over: the end waits for them.
        if (viewer_ && !paused_)
            TogglePause();
    } else if (paused_) {
        draw = stepDue_;
        stepDue_ = false;
    } else {
        switch (speed_) {
            case ReplaySpeed::Half:
                // Flips at each call, so every second one draws and the frames come at half the
                // rate.
                halfTick_ = !halfTick_;
                draw = halfTick_;
                break;
            case ReplaySpeed::Normal:
                draw = true;
                break;
            case ReplaySpeed::Double:
            case ReplaySpeed::Quadruple:
                // The painted frame counts too: 1 unseen and 1 painted make 2x, 3 and 1 make 4x.
                // The limit of Last() - 1 leaves the last frame to the paint.
                RunUnseen(std::min(Shown() + (speed_ == ReplaySpeed::Double ? 1 : 3), Last() - 1),
                          INT64_MAX);
                draw = true;
                break;
            case ReplaySpeed::Fastest:
                RunUnseen(Last() - 1, deadlineNs);
                draw = true;
                break;
        }
    }
    // Music waits until a frame is really drawn at an audible speed, so that it picks up from the
    // world as it is after the jump.
    if (draw && musicLost_ && Audible()) {
        musicLost_ = false;
        if (audio_)
            audio_->ResumeMusic(world_);
    }
    UpdateScreen(SDL_GetTicks());
    return draw;
}

// next_ is the place in the event list and moves on with the frames; MoveTo has to set it again
// when it changes the world.
void ReplayRun::BeforeFrame(long frame) {
    DeliverKeyEvents(world_, recording_.events, next_, frame);
}

void ReplayRun::AfterFrame(long) {
    Keep();
}

void ReplayRun::RunUnseen(long last, int64_t deadlineNs) {
    Unseen unseen;
    // The first look at the clock comes after 15 frames, so a call with its deadline already past
    // still makes headway. INT64_MAX means no deadline.
    for (long n = 0; Shown() < last; ++n) {
        // The clock is read every few frames: a frame takes some 50 us.
        if (n % 16 == 15 && deadlineNs != INT64_MAX && SteadyNs() >= deadlineNs)
            break;
        const long frame = Shown() + 1;
        BeforeFrame(frame);
        DrawFrame(world_, unseen, unseen);
        AfterFrame(frame);
    }
}

void ReplayRun::Keep() {
    const long frame = Shown();
    if (frame < First() || frame % spacing_ != 0 || copies_.contains(frame))
        return;
    copies_[frame].Take(world_);
    if (copies_.size() <= MaxCopies)
        return;
    // Too many copies double the spacing and drop those off the new grid: a spacing of 100 would
    // become 200, keeping 200 and 400 but dropping 100 and 300. Memory stays bounded while the
    // longest run after a restore grows.
    spacing_ *= 2;
    std::erase_if(copies_, [this](const auto& copy) { return copy.first % spacing_ != 0; });
}

// Brings the world to `frame` or to a point before it; the caller runs the rest. With copies at
// 100, 200 and 300 and a target of 250, upper_bound finds 300 and the one before it, 200, is
// taken.
void ReplayRun::MoveTo(long frame) {
    const WorldCopy* best = &start_;
    auto after = copies_.upper_bound(frame);
    if (after != copies_.begin() && std::prev(after)->first > best->Frame())
        best = &std::prev(after)->second;
    // Running on from where the world is beats a copy behind it.
    if (Shown() <= frame && best->Frame() <= Shown())
        return;
    best->Restore(world_);
    // The copy already contains the effect of events up to its own frame, so delivery resumes at
    // the first later one. With events at frames 3, 7, 7 and 12 and a copy of frame 7, next_
    // becomes 3. The search needs the events sorted by frame.
    const auto delivered =
        std::upper_bound(recording_.events.begin(), recording_.events.end(), Shown(),
                         [](long shown, const KeyEvent& e) { return shown < e.frame; });
    next_ = static_cast<size_t>(delivered - recording_.events.begin());
}

std::string ReplayRun::ProgressText() const {
    // During a seek the target is shown, so the bar jumps at once instead of creeping with the
    // unseen frames.
    const long frame = Seeking() ? seekTo_ : Shown();
    std::string text = paused_ ? "Paused  " : "";
    text += "frame " + std::to_string(frame) + " / " + std::to_string(Last()) + "  " +
            Clock(frame) + " / " + Clock(Last()) + "  " + SpeedName(speed_);
    if (Seeking())
        text += "  seeking";
    return text;
}

float ReplayRun::ProgressFraction() const {
    return ProgressFractionOf(Seeking() ? seekTo_ : Shown(), First(), Last());
}

void ReplayRun::UpdateScreen(uint32_t nowMs) {
    if (!device_)
        return;
    // The signed difference survives the wrap of the millisecond counter. A control at 10000 sets
    // 11500: at 11499 the difference is 1 and the bar shows, at 11500 it is 0 and the bar goes.
    const bool shown = paused_ || Seeking() || static_cast<int32_t>(barUntilMs_ - nowMs) > 0;
    if (shown)
        device_->SetProgress(ProgressFraction(), ProgressText());
    else if (barShown_)
        device_->SetProgress(-1, "");
    // Remembered so that the clearing call is made once, as the bar goes, and not again at each
    // later paint.
    barShown_ = shown;
}
