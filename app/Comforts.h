// The player's comforts around the game: quit, pause, mute, volume,
// fullscreen, screenshots, and the short notices that say what changed. None
// of their keys reaches the key tables, and none of this changes a frame.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "app/Screenshot.h"
#include "app/Settings.h"

class RenderDevice;
struct ImageFrame;

enum class Comfort { None, Quit, Pause, Mute, VolumeDown, VolumeUp, Fullscreen, Screenshot, Help };

// The comfort a key stands for; None for the game's keys and all others.
Comfort ComfortOf(const SDL_Keysym& key);

// What the comforts change outside the game: the mixer's level and pause.
class ComfortAudio {
public:
    virtual ~ComfortAudio() = default;
    virtual void SetLevel(double fraction) = 0; // of the full mixer level
    virtual void SetPaused(bool paused) = 0;
};

class Comforts {
public:
    // `saved` is what settings.ini held; `fullscreen` this run's choice.
    Comforts(RenderDevice& device, ComfortAudio& audio, SDL_Window* window, Settings saved,
             std::string settingsPath, bool fullscreen);

    // Settings as they are now applied to the window and the mixer.
    void ApplyAtStart();

    bool Paused() const { return paused_; }
    // A key of ComfortOf; true when it asks the game to quit.
    bool OnKeyDown(const SDL_KeyboardEvent& key);
    // The last frame again, fitted to the window as it now is, without a game
    // step; used while paused and when the window changes size.
    void Present();
    // Events for the comforts: window size, the notice's end.
    void OnEvent(const SDL_Event& event);
    // Before a frame is drawn: a notice whose time is up goes.
    void BeforeFrame();

    // The browser's answer to a fullscreen request, or its own change.
    void FullscreenChanged(bool on);
    void SetPaused(bool paused);

    const Settings& Saved() const { return saved_; }
    // Waits for the screenshots still being written.
    void FinishScreenshots() { screenshots_.Finish(); }
    void SaveNow() { Save(); }

    // The keys over the game (F1), until F1 again; at a first start, until
    // the first key or HelpAtStartMs.
    void ShowHelp(bool on);
    void ShowHelpAtStart();
    bool HelpShown() const { return helpShown_; }
    // A replay's help lists the replay's keys, the keyboard playing nothing.
    void SetReplay(bool replay) { replay_ = replay; }
    // A key that reaches the game: it closes the help of a first start.
    void GameKeyPressed();

private:
    void Notice(const std::string& text);
    // What the notice band shows when no short notice is up.
    std::string Resting() const;
    void ApplyLevel();
    void Save();
    void TakeScreenshot();
    bool SetFullscreen(bool on);

    RenderDevice& device_;
    ComfortAudio& audio_;
    SDL_Window* window_;
    Settings saved_;
    std::string path_;
    bool fullscreen_;
    SDL_Rect windowed_{0, 0, 0, 0}; // where the window was before fullscreen
    bool framed_ = false;           // and whether the window manager framed it
    bool paused_ = false;
    bool noticeShown_ = false;
    bool helpShown_ = false;
    uint32_t helpUntil_ = 0; // a first start's help, in SDL ticks; 0: until F1
    bool replay_ = false;
    uint32_t noticeUntil_ = 0;
    bool saveFailureTold_ = false;
    ScreenshotSaver screenshots_; // last, so gone first: its worker ends before the rest
};

// The event that ends a notice while no frames run.
extern uint32_t NoticeEvent;

// The keys and what they do, as the help shows them: the game's five as the
// key map has them, then the comforts.
std::string HelpText(bool paused, bool replay);
