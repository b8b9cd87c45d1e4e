// A replay watched like a video: pause, one frame forward, seeks and speeds.
// A seek puts back the nearest earlier copy of the world and runs the frames
// from there to the one wanted unseen, so every frame shown is the frame
// stgame_trace computes for its number. None of this touches the key tables
// but through the recording's own events.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>

#include "app/Recording.h"
#include "app/WorldCopy.h"

class RenderDevice;

enum class ReplaySpeed { Half, Normal, Double, Quadruple, Fastest };

enum class ReplayKey { None, Pause, Step, Back, Forward, Start, End, Speed };

// What a key does in a replay; `speed` is set for ReplayKey::Speed.
ReplayKey ReplayKeyOf(const SDL_Keysym& key, ReplaySpeed& speed);
// The keys of ReplayKeyOf, as --help lists them.
extern const char* const ReplayKeysHelp;

// The sound of a replay: heard at normal speed only.
class ReplayAudio {
public:
    virtual ~ReplayAudio() = default;
    virtual void SetPaused(bool paused) = 0;
    // Everything playing stops: what follows a seek or a speed change is no
    // longer where those sounds began.
    virtual void StopAll() = 0;
    // After that, once heard again: the music the world's next frame would
    // hear, from where it would be.
    virtual void ResumeMusic(const World& world) = 0;
};

class ReplayRun {
public:
    // How far one seek goes: 10 s of 33 ms frames.
    static constexpr long SeekFrames = 303;
    // Copies of the world are kept every `FirstSpacing` frames (about 5 s);
    // once `MaxCopies` are held, every other one goes and the spacing doubles,
    // so memory stays under MaxCopies copies (plus the start's) however long
    // the run, and a seek never runs more than the spacing's frames unseen.
    static constexpr long FirstSpacing = 150;
    static constexpr size_t MaxCopies = 48;

    // The replay of `recording` on `world`, which it owns the frames of.
    ReplayRun(World& world, Recording recording);
    // After ResetGame: runs the frames before the first one shown, unseen,
    // and keeps the world there for seeks to the start.
    void Begin();

    const Recording& Run() const { return recording_; }
    // The first and last frames shown.
    long First() const { return recording_.startAt; }
    long Last() const;
    // The frame on screen (FrameCount).
    long Shown() const;

    // The controls. All count as the viewer taking over: from then on the
    // replay pauses on its last frame instead of ending there.
    void OnControl(ReplayKey key, ReplaySpeed speed);
    void TogglePause();
    void Step(); // one frame forward, while paused
    void SeekTo(long frame);
    void SetSpeed(ReplaySpeed speed);

    bool Paused() const { return paused_; }
    ReplaySpeed Speed() const { return speed_; }
    bool Seeking() const { return seekTo_ > 0; }
    // The drawn frame's sound reaches the speakers.
    bool Audible() const { return !paused_ && speed_ == ReplaySpeed::Normal && !Seeking(); }
    // The last frame was shown and the replay should end.
    bool Finished() const;

    // Before each paint of the frame clock: runs unseen what comes before
    // the next frame shown (a seek's way there, a fast speed's skipped
    // frames), until `deadlineNs` on the steady clock at the latest. True
    // when a frame is to be drawn now; false when the picture on screen stays
    // (paused, a half-speed tick, a seek not there yet).
    bool BeforePaint(int64_t deadlineNs);
    // Before and after each frame, drawn or not.
    void BeforeFrame(long frame);
    void AfterFrame(long frame);

    // Copies held and the memory they take.
    size_t Copies() const { return copies_.size(); }
    size_t CopyBytes() const { return copies_.size() * WorldCopy::Bytes(); }
    long Spacing() const { return spacing_; }

    // "frame F / L  m:ss.s / m:ss.s", and what the viewer chose.
    std::string ProgressText() const;
    // 0 at the first frame, 1 at the last.
    float ProgressFraction() const;
    // Where the progress bar and sound go; either may be null.
    void SetScreen(RenderDevice* device) { device_ = device; }
    void SetAudio(ReplayAudio* audio) { audio_ = audio; }
    // The bar: shown while paused or seeking and for a moment after a
    // control; `nowMs` on SDL's clock.
    void UpdateScreen(uint32_t nowMs);

private:
    void RunUnseen(long last, int64_t deadlineNs);
    void Keep();
    // The world at `frame` or on its way there: the nearest copy at or
    // before it, unless the world is already between that copy and it.
    void MoveTo(long frame);

    World& world_;
    Recording recording_;
    size_t next_ = 0; // the first event not yet delivered
    std::map<long, WorldCopy> copies_;
    WorldCopy start_; // the world before the first frame shown, always kept
    long spacing_ = FirstSpacing;
    bool paused_ = false;
    bool stepDue_ = false;
    bool halfTick_ = false;
    bool viewer_ = false; // a control was used
    // The music stopped, or fell behind the frames, while the replay went
    // unheard: picked up again at the next frame heard. The first frame
    // shown may come in the middle of a piece too.
    bool musicLost_ = true;
    ReplaySpeed speed_ = ReplaySpeed::Normal;
    long seekTo_ = 0; // the frame a seek is on its way to; 0: none
    RenderDevice* device_ = nullptr;
    ReplayAudio* audio_ = nullptr;
    uint32_t barUntilMs_ = 0;
    bool barShown_ = false;
};
