/*
 * Turns the player's keys and SDL events into pause, volume, fullscreen and screenshot actions,
 * and shows short texts about them through the render device. A key goes through ComfortOf to
 * OnKeyDown, which changes the state, then usually posts a notice and saves the settings. A notice
 * has a deadline in SDL ticks: BeforeFrame clears it while frames run, and a timer event does so
 * through OnEvent while the game is paused. Whatever is cleared gives way to the Resting text,
 * which is the help, "Paused" or nothing. Drawing outside a game step takes FrameLock.
 */
#include "app/Comforts.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "app/KeyMap.h"
#include "app/Page.h"
#include "app/Paint.h"
#include "game/World.h"
#include "gfx/Device.h"

// Stays 0 until the first Comforts is constructed, which registers the number with SDL.
uint32_t NoticeEvent = 0;

namespace {

constexpr uint32_t NoticeMs = 1500;
constexpr uint32_t Forever = UINT32_MAX;

// SDL may run this on its timer thread, so it touches no Comforts state and only pushes an event
// for the event loop to handle. Returning 0 makes the timer fire once.
Uint32 EndNotice(Uint32, void*) {
    SDL_Event event{};
    event.type = NoticeEvent;
    SDL_PushEvent(&event);
    return 0;
}

std::string Percent(int volume) {
    return "Volume " + std::to_string(volume) + " %";
}

constexpr uint32_t HelpAtStartMs = 12000;

} // namespace

// The game's five keys are read from the active key map at each call, so changed keys show
// correctly; the comfort keys are fixed text and must be kept in step with ComfortOf by hand.
std::string HelpText(bool paused, bool replay) {
    std::string text;
    if (replay) {
        // The keyboard plays nothing in a replay: its own keys instead.
        text = "Keys of a replay\n"
               "P or Pause: pause and resume\n"
               ".: one frame forward, while paused\n"
               "[ and ], PgUp and PgDn: 10 s back and forward\n"
               "Home and End: the first and the last frame\n"
               "1 to 5: speed 0.5x, 1x, 2x, 4x, fastest\n"
               "M: mute,  - and +: volume\n";
    } else {
        const KeyMap& map = ActiveKeyMap();
        text = "Keys\n";
        // Indexed by the same g as KeyNames, so this order must match the key map's.
        const char* what[GameKeyCount] = {"left", "up", "right", "down", "fire (a volley a press)"};
        for (int g = 0; g < GameKeyCount; ++g)
            text += KeyNames(map, g) + ": " + what[g] + "\n";
        text += "P or Pause: pause and resume\n"
                "M: mute,  - and +: volume\n";
    }
    text += "F11 or Alt+Enter: fullscreen\n"
            "F12: screenshot\n"
#ifdef __EMSCRIPTEN__
            "Esc: pause\n"
#else
            "Esc: quit\n"
#endif
            "F1: this help, on and off";
    // The text above ends without a line break, so the two here leave one blank line before the
    // word.
    if (paused)
        text += "\n\nPaused";
    return text;
}

Comfort ComfortOf(const SDL_Keysym& key) {
    const bool alt = (key.mod & KMOD_ALT) != 0;
    // Alt is tested first and lets only Enter through: Alt+P or Alt+M gives None rather than
    // pausing or muting.
    if (alt)
        return key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER ? Comfort::Fullscreen
                                                                  : Comfort::None;
    switch (key.sym) {
        case SDLK_ESCAPE:
#ifdef __EMSCRIPTEN__
            return Comfort::Pause; // a page cannot close itself; Esc leaves fullscreen there
#else
            return Comfort::Quit;
#endif
        case SDLK_p:
        case SDLK_PAUSE:
            return Comfort::Pause;
        case SDLK_m:
            return Comfort::Mute;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return Comfort::VolumeDown;
        case SDLK_PLUS:
        case SDLK_EQUALS: // plus without the shift key on most layouts
        case SDLK_KP_PLUS:
            return Comfort::VolumeUp;
        case SDLK_F11:
            return Comfort::Fullscreen;
        case SDLK_F12:
            return Comfort::Screenshot;
        case SDLK_F1:
            return Comfort::Help;
        default:
            return Comfort::None;
    }
}

Comforts::Comforts(RenderDevice& device, ComfortAudio& audio, SDL_Window* window, Settings saved,
                   std::string settingsPath, bool fullscreen)
    : device_(device), audio_(audio), window_(window), saved_(saved),
      path_(std::move(settingsPath)), fullscreen_(fullscreen) {
    // Event numbers are claimed once per process; a second Comforts reuses the first one's.
    if (NoticeEvent == 0)
        NoticeEvent = SDL_RegisterEvents(1);
}

void Comforts::ApplyAtStart() {
    ApplyLevel();
#ifdef __EMSCRIPTEN__
    fullscreen_ = false; // only the player's key or click may ask a browser
#endif
    // Calls SetFullscreen directly, so the start shows no notice and writes no settings.
    if (fullscreen_)
        SetFullscreen(true);
}

namespace {

// A failed query counts as no frame, as do four zero borders; one nonzero side is enough for a
// frame.
bool HasFrame(SDL_Window* window) {
    int top = 0, left = 0, bottom = 0, right = 0;
    return SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
           (top | left | bottom | right) != 0;
}

// SDL places a window by its frame, and learns the frame's new extents only
// when the window manager tells, a moment after the border changed: a move
// made before then lands off by the old frame (20 px lower each time back).
void AwaitFrame(SDL_Window* window, bool framed) {
    // Waits 250 ms at most, in case the window manager never answers.
    const Uint32 until = SDL_GetTicks() + 250;
    while (HasFrame(window) != framed && !SDL_TICKS_PASSED(SDL_GetTicks(), until)) {
        SDL_Delay(2);
        // SDL learns the new extents only by reading the window system's messages; the events
        // gathered stay queued for the event loop.
        SDL_PumpEvents();
    }
}

} // namespace

// A borderless window over the whole display, rather than SDL's fullscreen
// state: that one relies on a window manager to resize the window, and
// without one the window kept its size while SDL drew for the display's.
bool Comforts::SetFullscreen(bool on) {
    if (!window_)
        return false;
    if (on) {
        SDL_Rect bounds;
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0)
            return false;
        // Must be read before the border and size change, since the way back restores exactly
        // these values.
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        framed_ = HasFrame(window_);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        if (framed_)
            AwaitFrame(window_, false);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_RaiseWindow(window_);
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        // A window that had no frame before is not waited for: HasFrame would stay false and cost
        // the full 250 ms.
        if (framed_)
            AwaitFrame(window_, true);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    return true;
}

void Comforts::FullscreenChanged(bool on) {
    // A repeated answer changes nothing, so it brings no second notice.
    if (on == fullscreen_)
        return;
    fullscreen_ = on;
    Notice(on ? "Fullscreen" : "Window");
}

void Comforts::SetPaused(bool paused) {
    if (paused == paused_)
        return;
    paused_ = paused;
    GamePaused.store(paused_ ? 1 : 0);
    audio_.SetPaused(paused_);
    // With the help up, its text is made again with or without the "Paused" line, instead of a
    // notice covering it.
    if (helpShown_) {
        device_.SetNotice(Resting());
        if (paused_)
            Present();
        return;
    }
    Notice(paused_ ? "Paused" : "Resumed");
    // Notice has just set a 1500 ms deadline; this overrides it so that "Paused" stays. The timer
    // already started still fires, but BeforeFrame then finds no deadline to act on.
    if (paused_)
        noticeUntil_ = Forever;
}

std::string Comforts::Resting() const {
    return helpShown_ ? HelpText(paused_, replay_) : paused_ ? "Paused" : "";
}

void Comforts::ShowHelp(bool on) {
    helpShown_ = on;
    // 0 means no time limit. ShowHelpAtStart sets its deadline after this call for that reason.
    helpUntil_ = 0;
    noticeShown_ = false;
    noticeUntil_ = Forever;
    device_.SetNotice(Resting());
    if (paused_)
        Present();
}

void Comforts::ShowHelpAtStart() {
    ShowHelp(true);
    // The tick sum can wrap to exactly 0, which would mean help without a limit, so it is raised
    // to 1.
    helpUntil_ = std::max<uint32_t>(1, SDL_GetTicks() + HelpAtStartMs);
    SDL_AddTimer(HelpAtStartMs + 10, &EndNotice, nullptr);
}

void Comforts::GameKeyPressed() {
    // Closes only help that has a deadline; help opened with F1 stays while the game is played.
    if (helpShown_ && helpUntil_ != 0)
        ShowHelp(false);
}

void Comforts::ApplyLevel() {
    // A volume of 70 becomes 0.7. Muting leaves the saved volume alone, so unmuting returns to it.
    audio_.SetLevel(saved_.muted ? 0.0 : saved_.volume / 100.0);
}

void Comforts::Save() {
    std::string error;
    // An empty path means there is nowhere to save and counts as success. A failure is printed
    // once, and again only after a save has succeeded in between.
    if (path_.empty() || SaveSettings(path_, saved_, error)) {
        if (!path_.empty())
            HandFileToPage(PageFile::Settings, path_);
        saveFailureTold_ = false;
        return;
    }
    if (!saveFailureTold_)
        std::fprintf(stderr, "stgame: settings not saved: %s\n", error.c_str());
    saveFailureTold_ = true;
}

// Replaces whatever text is up, the help included; when its time is over, BeforeFrame puts the
// Resting text back.
void Comforts::Notice(const std::string& text) {
    device_.SetNotice(text);
    noticeShown_ = true;
    noticeUntil_ = SDL_GetTicks() + NoticeMs;
    // 10 ms past the deadline, so that the event does not arrive just before it and leave the
    // notice standing.
    SDL_AddTimer(NoticeMs + 10, &EndNotice, nullptr);
    // A running game shows it with its next frame.
    if (paused_)
        Present();
}

void Comforts::BeforeFrame() {
    // The signed difference stays right when the tick counter wraps: a deadline of 4294967294 and
    // a clock of 5 give 7, so it has passed.
    if (helpShown_ && helpUntil_ != 0 && static_cast<int32_t>(SDL_GetTicks() - helpUntil_) >= 0)
        ShowHelp(false);
    if (noticeShown_ && noticeUntil_ != Forever &&
        static_cast<int32_t>(SDL_GetTicks() - noticeUntil_) >= 0) {
        device_.SetNotice(Resting());
        noticeUntil_ = Forever;
        noticeShown_ = paused_ && !helpShown_;
    }
}

void Comforts::OnEvent(const SDL_Event& event) {
    if (event.type == ScreenshotEvent) {
        Notice(event.user.code ? "Screenshot saved" : "Screenshot not saved");
    } else if (event.type == NoticeEvent) {
        // Each notice starts its own timer, and an early one does no harm. With notices at 0 and
        // 1000 ms, the first event comes at about 1510, before the deadline of 2500, and the
        // second at about 2510 ends the text.
        BeforeFrame();
        if (paused_)
            Present();
    } else if (event.type == SDL_WINDOWEVENT &&
               event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Present();
    }
}

// FrameLock is a plain mutex, so no caller may hold it already; that goes for Notice, SetPaused
// and ShowHelp too, which come here while paused.
void Comforts::Present() {
    std::lock_guard<std::mutex> lock(FrameLock);
    device_.Present(nullptr);
}

bool Comforts::OnKeyDown(const SDL_KeyboardEvent& key) {
    const Comfort comfort = ComfortOf(key.keysym);
    // Held keys repeat only for the volume.
    if (key.repeat && comfort != Comfort::VolumeDown && comfort != Comfort::VolumeUp)
        return false;
    switch (comfort) {
        case Comfort::None:
            break;
        case Comfort::Quit:
            return true;
        case Comfort::Pause:
            SetPaused(!paused_);
            break;
        case Comfort::Mute:
            saved_.muted = !saved_.muted;
            ApplyLevel();
            Notice(saved_.muted ? "Muted" : "Sound on, " + Percent(saved_.volume));
            Save();
            break;
        case Comfort::VolumeDown:
        case Comfort::VolumeUp:
            saved_.volume += comfort == Comfort::VolumeUp ? VolumeStep : -VolumeStep;
            // Stops at the ends: volume up at 100 stays at 100. Either volume key also ends a
            // mute.
            saved_.volume = std::clamp(saved_.volume, 0, 100);
            saved_.muted = false;
            ApplyLevel();
            Notice(Percent(saved_.volume));
            Save();
            break;
        case Comfort::Fullscreen:
#ifdef __EMSCRIPTEN__
            // The page asks the browser, which may refuse: FullscreenChanged
            // follows its answer, and the canvas keeps its size either way.
            AskPageFullscreen(!fullscreen_);
            break;
#endif
            if (!window_)
                break;
            // The flag and the saved setting change only after the switch succeeded, so a refusal
            // leaves both as they were.
            if (!SetFullscreen(!fullscreen_)) {
                std::fprintf(stderr, "stgame: cannot switch to %s: %s\n",
                             fullscreen_ ? "a window" : "fullscreen", SDL_GetError());
                break;
            }
            fullscreen_ = !fullscreen_;
            saved_.fullscreen = fullscreen_;
            Notice(fullscreen_ ? "Fullscreen" : "Window");
            Save();
            break;
        case Comfort::Screenshot:
            TakeScreenshot();
            break;
        case Comfort::Help:
            ShowHelp(!helpShown_);
            break;
    }
    return false;
}

// Only the copy of the frame is made here: the file is the saver's, off the
// window thread, so no tick waits for it.
void Comforts::TakeScreenshot() {
    ImageFrame frame;
    {
        // The lock covers only the copy of the frame and is released before the saver is called.
        std::lock_guard<std::mutex> lock(FrameLock);
        if (!device_.Present(&frame) || frame.width < 1) {
            std::fprintf(stderr, "stgame: no screenshot: nothing is drawn yet\n");
            return;
        }
    }
    screenshots_.Save(std::move(frame), static_cast<long>(ShellWorld().FrameCount));
}
