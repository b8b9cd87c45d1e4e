#include "app/Shell.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "app/AssetPrefetch.h"
#include "app/Comforts.h"
#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "app/DeviceResources.h"
#include "app/EventLoop.h"
#include "app/FrameClock.h"
#include "app/Gamepad.h"
#include "app/KeyMap.h"
#include "app/Paint.h"
#include "app/Recording.h"
#include "app/Replay.h"
#include "app/RunFiles.h"
#include "app/WindowIcon.h"
#include "app/WindowProc.h"
#include "app/WindowScale.h"
#include "game/AssetTable.h"
#include "game/Assets.h"
#include "game/Timeline.h"
#include "game/World.h"
#include "platform/Display.h"
#include "platform/GameWindow.h"
#include "platform/ImageLoad.h"
#include "platform/MessageBox.h"
#include "platform/Quiet.h"
#include "platform/RasteriserThreads.h"
#include "platform/SdlMixer.h"
#include "platform/Text.h"
#include "platform/Utf8Path.h"
#include "sound/DShowHLP.h"

namespace {

constexpr const char* WindowTitle = "VORTANIX SF SHOOTING GAME DIRECT 2D";

// Every sound the game plays goes through this mixer, which hands the sounds
// decoded at start-up to the sound manager.
AssetPrefetch& Prefetch() {
    static AssetPrefetch prefetch(SystemMixer(), StartupDecodeThreads);
    return prefetch;
}

// The design's relative names, read inside the data folder; all of them are
// decoded at once, and handed over in the order LoadAssets asks for them.
class SystemAssets final : public AssetSource {
public:
    explicit SystemAssets(std::string folder) : folder_(std::move(folder)) {
        if (!folder_.empty() && folder_.back() != '/' && folder_.back() != '\\')
            folder_ += '/';
    }
    void WillLoadImage(const std::string& file) override { Prefetch().StartImage(folder_ + file); }
    void WillLoadSound(const std::string& file) override {
        // As the sound manager will name it to the mixer.
        std::string path = folder_ + file;
        std::replace(path.begin(), path.end(), '\\', '/');
        Prefetch().StartSound(path);
    }
    void LoadImage(const std::string& file, ImageFrame& frame, std::string& reason) override {
        std::vector<uint8_t> bytes;
        Prefetch().TakeImage(folder_ + file, frame, bytes, reason);
        if (const AssetFile* asset = AssetOf(file))
            KeptPictureFiles[asset->bitmap] = std::move(bytes);
    }
    void LoadSound(const std::string& file, const std::string& name, std::string& reason) override {
        DShowHLP::Load(folder_ + file, name, reason);
    }
    void ReportFailure(const std::string& failure) override {
        std::fprintf(stderr, "stgame: %s\n", failure.c_str());
    }
    void ShowMessage(const char* caption, const char* text) override {
        if (beforeBox)
            beforeBox();
        ShowMessageBox(caption, text);
    }
    // Starts the files of one kind decoding; LoadAssets then asks again,
    // which changes nothing.
    void StartDecoding(AssetKind kind) {
        for (const AssetFile& asset : AssetFiles)
            if (asset.kind == kind)
                kind == AssetKind::Picture ? WillLoadImage(asset.path) : WillLoadSound(asset.path);
    }

    std::function<void()> beforeBox; // what goes before a message box shows

private:
    std::string folder_;
};

// The process ends here; the audio thread is stopped first so that it cannot
// run into the sound table as the statics go.
int EndFailedStartup() {
    Prefetch().Finish();
    DShowHLP::Shutdown();
    SDL_Quit();
    return 1;
}

// The line first, since the box is modal; then the box where a display can
// show one.
int StartupFailed(const std::string& what, bool box = true) {
    std::fprintf(stderr, "stgame: %s\n", what.c_str());
    std::fflush(stderr);
    if (box)
        ShowMessageBox("D2Dデモ", what.c_str());
    return EndFailedStartup();
}

// Statics, because the timer thread may still be inside a tick when the timer
// is removed; SDL_Quit waits for that thread.
PaintRequests Paints(&PostPaintEvent);

class MixerAudio final : public ComfortAudio, public ReplayAudio {
public:
    void SetLevel(double fraction) override { SystemMixer().SetLevel(fraction); }
    void SetPaused(bool paused) override { SystemMixer().SetPaused(paused); }
    void StopAll() override { DShowHLP::StopAll(); }
    // A piece past its end plays nothing.
    void ResumeMusic(const World& world) override {
        MusicPlace pieces[MusicPieces];
        const int count = MusicAt(world, pieces);
        for (int k = 0; k < count; ++k)
            DShowHLP::PlayFrom(pieces[k].sound, pieces[k].framesIn * FramePeriodMs);
    }
};

// A damaged settings.ini told in one line.
void TellSettingsProblem(const std::string& path, const std::string& problem) {
    if (!problem.empty())
        std::fprintf(stderr, "stgame: %s: %s; defaults used for it\n", path.c_str(),
                     problem.c_str());
}

// The [keys] the player set, or the default keys with one line of why.
void UseKeyMap(const std::string& path, const Settings& saved) {
    std::string why;
    SetActiveKeyMap(MakeKeyMap(saved.keys, why));
    if (!why.empty())
        std::fprintf(stderr, "stgame: %s: [keys] %s; the default keys are used\n", path.c_str(),
                     why.c_str());
}

// Benchmark hook, not for players: VX_PROBE_FRAMES=N prints the steady clock
// (ns) as each of the first N frames has been swapped, and as the event that
// drew it was taken, then closes the game. The second shows what the timer
// and the processors gave the paint before any drawing began.
class FrameProbe {
public:
    FrameProbe() {
        const char* value = std::getenv("VX_PROBE_FRAMES");
        left_ = value ? std::strtol(value, nullptr, 10) : 0;
    }
    // After a paint; false once the probe has seen its frames.
    bool Continue(int32_t framesBefore, int64_t takenNs) {
        if (left_ <= 0 || ShellWorld().FrameCount == framesBefore)
            return true;
        std::printf("frame %lld %lld\n", static_cast<long long>(SteadyNs()),
                    static_cast<long long>(takenNs));
        std::fflush(stdout);
        return --left_ > 0;
    }

private:
    long left_ = 0;
};

// What a step returns when the run goes on; any other value is the exit code.
constexpr int Continue = -1;

// Recordings are read and files made before anything starts; a bad one
// ends the run as a bad command line does.
int OpenRunFiles(const ShellOptions& options, InputRecorder& recorder, FrameLog& frames) {
    auto badFile = [](const std::string& what) {
        std::fprintf(stderr, "%s: %s\n", ProgramName(), what.c_str());
        return 2;
    };
    std::string fileError;
    if (!options.record.empty() && !options.replay.empty())
        return badFile("--record and --replay cannot be used together");
    if (options.startAt > 1 && !options.replay.empty())
        return badFile("--start-at is for play: a replay starts where its recording did");
    if (!CheckRunOutputs(options, fileError))
        return badFile(fileError);
    if (!options.replay.empty()) {
        Recording recording;
        std::string warning;
        if (!LoadRecording(options.replay, ShellWorld(), ProgramName(), recording, fileError,
                           warning))
            return badFile("--replay: " + fileError);
        if (!warning.empty())
            std::fprintf(stderr, "%s: --replay: %s\n", ProgramName(), warning.c_str());
        frames.Replay(std::move(recording));
    }
    if (!options.record.empty() && !recorder.Open(options.record, options.startAt, fileError))
        return badFile("--record: " + fileError);
    if (!options.frameDigests.empty() && !frames.OpenDigests(options.frameDigests, fileError))
        return badFile("--frame-digests: " + fileError);
    return Continue;
}

// A closed terminal hangs the game up: that ends the run as SIGTERM does
// (SDL turns that one into a quit event), so a recording gets its end line.
// Left alone when it is ignored, as under nohup.
void EndOnHangup() {
#ifndef _WIN32
    struct sigaction old {};
    if (sigaction(SIGHUP, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
        return;
    struct sigaction hangup {};
    hangup.sa_handler = [](int) { raise(SIGTERM); };
    sigemptyset(&hangup.sa_mask);
    sigaction(SIGHUP, &hangup, nullptr);
#endif
}

// Our layer in place of the platform's factories: video, events, timer.
// The video back ends print their probing (Wayland's above all); the
// failure line says what matters.
int StartVideo() {
    std::string error;
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    // The game takes no text, so X's input method needs no compose table:
    // libX11 reads the locale's (thousands of lines, a character at a time)
    // at start-up unless told of another. One the player names is kept.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
    bool started = false, visible = false;
    for (int attempt = 0; attempt < 2 && !visible; ++attempt) {
        // A display that is named but refused the connection may only be busy:
        // it is asked once more before the game gives up.
        if (attempt > 0) {
            SDL_Quit();
            SDL_Delay(500);
        }
        StderrCapture probing;
        started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) == 0;
        probing.Finish();
        visible = started && HasVisibleDisplay(error);
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            break;
    }
    if (!started)
        return StartupFailed(std::string("no display or no video: ") + SDL_GetError(), false);
    if (!visible)
        return StartupFailed(error, false);
    ExitOnDisplayFaults();
    EndOnHangup(); // after SDL_Init, which sets the SIGTERM handler
    if (!RegisterWindowEvents())
        return StartupFailed("no SDL user events left");
    return Continue;
}

// The audio device, then the sounds decoding in its format.
void StartAudio(SystemAssets& assets) {
    if (!DShowHLP::Init(Prefetch()))
        std::fprintf(stderr, "stgame: no audio device, playing silently: %s\n",
                     SystemMixer().DeviceError().c_str());

    // SDL chooses its sample converters, unlocked, when the first conversion
    // is built: that is done here, before the workers convert sounds at once.
    SDL_AudioCVT unused;
    SDL_BuildAudioCVT(&unused, AUDIO_S16SYS, 2, 22050, AUDIO_F32SYS, 2, 44100);
    assets.StartDecoding(AssetKind::Sound);
}

// The settings file as read, with the command line's word over it for this
// run; a scale it gives is remembered.
struct RunSettings {
    std::string path, problem;
    Settings saved;
    bool scaleGiven = false;
    bool firstStart = false; // no settings file yet
};

RunSettings ReadSettings(const ShellOptions& options) {
    RunSettings s;
    s.path = SettingsPath();
    std::error_code ec;
    s.firstStart = !s.path.empty() && !std::filesystem::exists(Utf8Path(s.path), ec) && !ec;
    s.saved = LoadSettings(s.path, s.problem);
    s.scaleGiven = options.scale >= 0 && options.scale != s.saved.scale;
    if (options.scale >= 0)
        s.saved.scale = options.scale;
    return s;
}

// The window, hidden, and what it draws with; what failed is told later, in
// its turn.
struct OpenedWindow {
    std::unique_ptr<GameWindow> window;
    bool opened = false, usable = false, faceMade = false;
    std::string glError, said, faceError;
};

// Made while the files decode; OpenGL is checked before the window shows, so
// that a machine without 3.3 never sees a black window, and told after the
// files. Mesa's loader chatter is folded into the line.
OpenedWindow OpenWindow(double scale, const std::string& dataFolder) {
    OpenedWindow w;
    w.window = std::make_unique<GameWindow>();
    StderrCapture glChatter;
    w.opened = w.window->Open(WindowTitle, ScaledSize(PlayAreaWidth, scale),
                              ScaledSize(PlayAreaHeight, scale), w.glError);
    w.usable = w.opened && w.window->CheckOpenGl(w.glError);
    w.said = glChatter.Finish();
    // The text face and the renderer too.
    SetTextDataFolder(dataFolder);
    w.faceMade = CreateDeviceIndependentResources(*w.window, w.faceError);
    if (w.usable && w.faceMade)
        w.window->PrepareTarget();
    if (w.opened)
        w.window->SetIcon(WindowIconPng, WindowIconPngSize);
    return w;
}

// The pictures and sounds handed to the game; false when one failed, which
// LoadAssets has told and shown its box for (the window closed first).
bool LoadGameAssets(SystemAssets& assets, std::unique_ptr<GameWindow>& window) {
    assets.beforeBox = [&window] { window.reset(); };
    std::string failure;
    const bool loaded = LoadAssets(assets, failure);
    assets.beforeBox = nullptr;
    Prefetch().Finish();
    if (!loaded)
        window.reset();
    return loaded;
}

// What failed in making the window and its resources, told after the files.
int TellWindowFailures(OpenedWindow& w, const RunSettings& settings) {
    if (!w.faceMade) {
        w.window.reset();
        return StartupFailed("cannot make the drawing resources: " + w.faceError);
    }
    TellSettingsProblem(settings.path, settings.problem);
    UseKeyMap(settings.path, settings.saved);
    if (!w.usable) {
        w.window.reset();
        return StartupFailed((w.opened ? "" : "cannot open the window: ") + w.glError +
                             (w.said.empty() ? "" : " (" + w.said + ")"));
    }
    return Continue;
}

// The first frame is drawn as the window appears, before the timer exists;
// then the event loop runs until the window closes.
int PlayUntilClosed(std::unique_ptr<GameWindow>& window, WindowContext& context) {
    window->Show();
    SDL_Event first{};
    first.type = PaintEvent;
    FrameProbe probe;
    int32_t framesBefore = ShellWorld().FrameCount;
    const int64_t taken = SteadyNs();
    // A replay of one frame is over already.
    const bool quit = WndProc(context, first) == Dispatch::Quit;
    bool moreFrames =
        probe.Continue(framesBefore, taken) && !quit; // stamps the swap, before the frees
    if (window->Target())
        ForgetDecodedPictures(); // the device has them now; a loss decodes them again

    const auto afterEvent = [&probe](int32_t framesBefore, int64_t takenNs) {
        return probe.Continue(framesBefore, takenNs);
    };
    std::string error;
    if (moreFrames && !RunEventLoop(context, afterEvent, error)) {
        window.reset();
        return StartupFailed("cannot start the frame timer: " + error);
    }
    return Continue;
}

// The device's and the pictures' memory, the window, the audio, SDL.
void TearDown(std::unique_ptr<GameWindow>& window) {
    DiscardDeviceResources(*window);
    for (ImageFrame& frame : PictureFrames)
        frame = {};
    KeptPictureFiles = {};
    ReleaseDeviceIndependentResources(*window);
    window.reset();
    DShowHLP::Shutdown();
    SDL_Quit();
}

} // namespace

int RunGame(const ShellOptions& options) {
    // While this is the only thread.
    ChooseSoftwareRasteriserThreads();
    InputRecorder recorder(ShellWorld());
    FrameLog frames;
    if (const int code = OpenRunFiles(options, recorder, frames); code != Continue)
        return code;

    // The pictures decode from here on, while SDL, the audio device and the
    // window with its OpenGL start (the sounds once the device's format is
    // known). What fails is still told in the order of the steps below.
    const std::string dataFolder =
        options.dataFolder.empty() ? ChooseDataFolder(DataFolderCandidates()) : options.dataFolder;
    SystemAssets assets(dataFolder);
    assets.StartDecoding(AssetKind::Picture);
    if (const int code = StartVideo(); code != Continue)
        return code;
    StartAudio(assets);

    RunSettings settings = ReadSettings(options);
    SDL_Rect usableArea{0, 0, 0, 0};
    SDL_GetDisplayUsableBounds(0, &usableArea);
    const double scale = ChooseWindowScale(settings.saved.scale, usableArea.w, usableArea.h);
    OpenedWindow opened = OpenWindow(scale, dataFolder);
    std::unique_ptr<GameWindow>& window = opened.window;
    // Gamepads are a comfort: without the subsystem the game plays on keys.
    const bool padsStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

    if (!LoadGameAssets(assets, window))
        return EndFailedStartup(); // it has told why and shown its box
    ResetGame(ShellWorld());
    // Before the window shows: the first frame it draws is the first one the
    // player sees.
    frames.SkipToStart();
    std::vector<KeyEvent> noKeys;
    size_t noneDelivered = 0;
    RunFramesUnseen(ShellWorld(), options.startAt - 1, noKeys, noneDelivered);
    if (const int code = TellWindowFailures(opened, settings); code != Continue)
        return code;

    MixerAudio audio;
    Comforts comforts(*window, audio, window->Handle(), settings.saved, settings.path,
                      options.fullscreen >= 0 ? options.fullscreen == 1
                                              : settings.saved.fullscreen);
    // A first start shows the keys, and is remembered as done; a replay is
    // watched, not played, and a page lists the keys beside its canvas.
#ifdef __EMSCRIPTEN__
    const bool firstStart = false;
#else
    const bool firstStart = settings.firstStart && options.replay.empty();
#endif
    if (settings.scaleGiven || firstStart)
        comforts.SaveNow();
    comforts.ApplyAtStart();
    if (firstStart)
        comforts.ShowHelpAtStart();

    DShowPlayer sound;
    WindowContext context{*window, sound, Paints};
    context.comforts = &comforts;
    Gamepads gamepads;
    if (padsStarted)
        context.gamepads = &gamepads;
    if (!options.record.empty())
        context.keyEvents = &recorder;
    if (frames.Active())
        context.frames = &frames;
    if (ReplayRun* replay = frames.Replaying()) {
        comforts.SetReplay(true);
        context.replay = replay;
        replay->SetScreen(window.get());
        replay->SetAudio(&audio);
    }
    context.keyboardIgnored = !options.replay.empty();
    if (const int code = PlayUntilClosed(window, context); code != Continue)
        return code;
    // The run has started and ended: its files replace the old ones now.
    const bool recorded = recorder.Close();
    const bool logged = frames.CloseDigests();
    comforts.FinishScreenshots();
    TearDown(window);
    return recorded && logged ? 0 : 1;
}
