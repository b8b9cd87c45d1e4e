// The comfort keys: which keys they are, that none reaches the key tables,
// and what pause, mute and the volume steps do to frames and the mixer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/Comforts.h"
#include "app/Gamepad.h"
#include "app/KeyMap.h"
#include "app/WindowProc.h"
#include "game/World.h"
#include "tests/platform/FakeDevice.h"

namespace {

// Sends made-up SDL events through WndProc and checks what comes out in the world's key tables,
// the frame count, the fake device's notice, the audio double and the key log. The first fixture
// drives the comfort keys, the second a virtual gamepad whose events are pumped from SDL's queue
// into the same function. ShellWorld and WindowInactive outlive a test, so both fixtures reset
// them before every one. Frames run only when a test sends a paint event, which keeps the expected
// counts exact.
bool AcceptPost() {
    return true;
}

// Fills both the keycode and the scancode, the latter looked up in SDL's current key map, so code
// that reads either one sees the same key.
SDL_Event Key(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event Paint() {
    SDL_Event event{};
    event.type = PaintEvent;
    return event;
}

struct FakeAudio final : ComfortAudio {
    void SetLevel(double fraction) override { level = fraction; }
    void SetPaused(bool p) override { paused = p; }
    // Starts outside the 0 to 1 the tests expect, so a level that was never set cannot pass for
    // silence.
    double level = -1;
    bool paused = false;
};

struct KeyLog final : KeyEventSink {
    void KeyChanged(int, bool) override { ++changes; }
    int changes = 0;
};

TEST(ComfortKeys, WhichKeysAreComforts) {
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        Comfort comfort;
    };
    // The modifier can decide the match: Return counts only with Alt, while P counts plain or with
    // Shift but not with Alt.
    const Case cases[] = {
        {SDLK_ESCAPE, KMOD_NONE, Comfort::Quit},
        {SDLK_p, KMOD_NONE, Comfort::Pause},
        {SDLK_p, KMOD_LSHIFT, Comfort::Pause},
        {SDLK_PAUSE, KMOD_NONE, Comfort::Pause},
        {SDLK_m, KMOD_NONE, Comfort::Mute},
        {SDLK_MINUS, KMOD_NONE, Comfort::VolumeDown},
        {SDLK_KP_MINUS, KMOD_NUM, Comfort::VolumeDown},
        {SDLK_EQUALS, KMOD_NONE, Comfort::VolumeUp},
        {SDLK_PLUS, KMOD_LSHIFT, Comfort::VolumeUp},
        {SDLK_KP_PLUS, KMOD_NONE, Comfort::VolumeUp},
        {SDLK_F11, KMOD_NONE, Comfort::Fullscreen},
        {SDLK_RETURN, KMOD_LALT, Comfort::Fullscreen},
        {SDLK_KP_ENTER, KMOD_RALT, Comfort::Fullscreen},
        {SDLK_F12, KMOD_NONE, Comfort::Screenshot},
        // The game's keys and the system's stay what they were.
        {SDLK_RETURN, KMOD_NONE, Comfort::None},
        {SDLK_SPACE, KMOD_NONE, Comfort::None},
        {SDLK_LEFT, KMOD_NONE, Comfort::None},
        {SDLK_F4, KMOD_LALT, Comfort::None},
        {SDLK_p, KMOD_LALT, Comfort::None},
        {SDLK_q, KMOD_NONE, Comfort::None},
    };
    for (const Case& c : cases) {
        SDL_Keysym key{};
        key.sym = c.key;
        key.mod = c.mod;
        EXPECT_EQ(ComfortOf(key), c.comfort) << SDL_GetKeyName(c.key) << " mod " << c.mod;
    }
}

class ComfortsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The dummy driver lets SDL's video start on a machine with no display.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_VIDEO | SDL_INIT_TIMER), 0) << SDL_GetError();
        ASSERT_TRUE(RegisterWindowEvents());
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        ZeroWorld(ShellWorld());
        ResetGame(ShellWorld());
        WindowInactive = 0;
        GamePaused = 0;
        window.keyEvents = &log;
        window.comforts = &comforts;
        // A writable array, not a pointer to a literal, because mkdtemp writes the name it made
        // over the X's.
        char pattern[] = "/tmp/vx_comforts_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The pause test ends with the game paused, and this flag outlives the fixture;
        // GamepadTest does not reset it in its own SetUp.
        GamePaused = 0;
        std::filesystem::remove_all(dir);
    }

    // Sends the key down and up again but returns the answer to the press alone. It runs no frame,
    // so a test that needs one calls Frame afterwards.
    Dispatch Press(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
        Dispatch d = WndProc(window, Key(SDL_KEYDOWN, key, mod));
        WndProc(window, Key(SDL_KEYUP, key, mod));
        return d;
    }
    void Frame() { WndProc(window, Paint()); }

    FakeDevice device;
    FakeAudio audio;
    PaintRequests requests{&AcceptPost};
    KeyLog log;
    // Members are built in the order they are declared, and comforts and window take the device,
    // the audio and the requests, so those must stay above them.
    Comforts comforts{device, audio, nullptr, Settings{}, "", false};
    WindowContext window{device, device.target, requests};
    std::filesystem::path dir;
};

// F1 shows the keys in force over the game and takes them away again; a short
// notice covers the help only for its time; a first start's help goes with the
// first game key. None of it reaches the key tables.
TEST_F(ComfortsTest, HelpShowsTheKeysInForce) {
    Frame();
    Press(SDLK_F1);
    EXPECT_TRUE(comforts.HelpShown());
    EXPECT_NE(device.notice.find("Left, Keypad 4 (NumLock off): left"), std::string::npos)
        << device.notice;
    EXPECT_NE(device.notice.find("Space: fire"), std::string::npos) << device.notice;
    Press(SDLK_p);
    // The blank line in front shows that Paused follows other text in the notice instead of
    // standing alone.
    EXPECT_NE(device.notice.find("\n\nPaused"), std::string::npos) << device.notice;
    Press(SDLK_p);
    Press(SDLK_LEFT); // a game key leaves help asked for with F1 up
    EXPECT_TRUE(comforts.HelpShown());
    Press(SDLK_F1);
    EXPECT_FALSE(comforts.HelpShown());
    EXPECT_EQ(device.notice.find("Keys"), std::string::npos) << device.notice;

    std::string why;
    // The active map is shared by the whole program, so the default is put back below; otherwise Z
    // would stay the fire key for the tests that follow.
    SetActiveKeyMap(MakeKeyMap({"", "", "", "", "Z"}, why));
    comforts.ShowHelpAtStart();
    EXPECT_NE(device.notice.find("Z: fire"), std::string::npos) << device.notice;
    Press(SDLK_z);
    EXPECT_FALSE(comforts.HelpShown());
    SetActiveKeyMap(DefaultKeyMap());
    // A replay's help has the replay's keys, the keyboard playing nothing.
    comforts.SetReplay(true);
    Press(SDLK_F1);
    EXPECT_NE(device.notice.find("Keys of a replay"), std::string::npos) << device.notice;
    EXPECT_EQ(device.notice.find("fire"), std::string::npos) << device.notice;
    Press(SDLK_F1);
    comforts.SetReplay(false);
    for (int vk : {0x70, int{'P'}}) // F1's and P's codes
        EXPECT_EQ(ShellWorld().KeyDown[vk], 0) << vk;
}

TEST_F(ComfortsTest, NoComfortKeyReachesTheKeyTables) {
    Frame();
    // P, Pause and M each come twice, so the game is unpaused and unmuted again after the loop.
    // Left paused, it would run no frame for the Space press at the end.
    const SDL_Keycode keys[] = {SDLK_p, SDLK_p,     SDLK_PAUSE,  SDLK_PAUSE,   SDLK_m,
                                SDLK_m, SDLK_MINUS, SDLK_EQUALS, SDLK_KP_PLUS, SDLK_KP_MINUS};
    for (SDL_Keycode key : keys) {
        EXPECT_EQ(Press(key), Dispatch::Continue);
        Frame();
    }
    Press(SDLK_RETURN, KMOD_LALT);
    Frame();
    // The tables are indexed by virtual-key code, so going through all 256 also finds a comfort
    // key that landed under an unexpected code.
    for (int vk = 0; vk < 256; ++vk) {
        EXPECT_EQ(ShellWorld().KeyDown[vk], 0) << vk;
        EXPECT_EQ(ShellWorld().KeyLatch[vk], 0) << vk;
    }
    // A press that got in and was released again would leave KeyDown at 0, so it is the log's
    // count that rules this out.
    EXPECT_EQ(log.changes, 0);
    // The game's own keys still do.
    Press(SDLK_SPACE);
    Frame();
    // One for Space going down and one for its coming up.
    EXPECT_EQ(log.changes, 2);
}

TEST_F(ComfortsTest, EscapeQuits) {
    // Only the key-down is sent: had Escape reached the table, its entry at 27 would still be set
    // when it is checked, with no release to clear it.
    EXPECT_EQ(WndProc(window, Key(SDL_KEYDOWN, SDLK_ESCAPE)), Dispatch::Quit);
    EXPECT_EQ(ShellWorld().KeyDown[27], 0);
}

TEST_F(ComfortsTest, APausedGameRunsNoFramesAndItsSoundStops) {
    Frame();
    const int32_t before = ShellWorld().FrameCount;
    Press(SDLK_p);
    EXPECT_TRUE(comforts.Paused());
    EXPECT_TRUE(audio.paused);
    EXPECT_EQ(GamePaused.load(), 1);
    // Paints still come (an uncovered window) but no frame runs.
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(ShellWorld().FrameCount, before);
    Press(SDLK_PAUSE);
    EXPECT_FALSE(audio.paused);
    EXPECT_EQ(GamePaused.load(), 0);
    Frame();
    EXPECT_EQ(ShellWorld().FrameCount, before + 1);
    // Auto-repeat of the key does not flip it back and forth.
    WndProc(window, Key(SDL_KEYDOWN, SDLK_p));
    // The last argument marks this as a repeat. Taken as a second press, it would unpause the game
    // and the check below would fail.
    WndProc(window, Key(SDL_KEYDOWN, SDLK_p, KMOD_NONE, true));
    EXPECT_TRUE(comforts.Paused());
}

TEST_F(ComfortsTest, VolumeStepsStopAtTheEndsAndMuteKeepsTheLevel) {
    Comforts saving{device, audio, nullptr, Settings{}, (dir / "settings.ini").string(), false};
    // The window now points at a local of this test, so nothing may go through WndProc once the
    // test body has ended. TearDown keeps to this by sending no events.
    window.comforts = &saving;
    saving.ApplyAtStart();
    EXPECT_DOUBLE_EQ(audio.level, 1.0);
    Press(SDLK_EQUALS);
    // Already at 100, the step up has nowhere to go.
    EXPECT_EQ(saving.Saved().volume, 100);
    for (int i = 0; i < 3; ++i)
        Press(SDLK_MINUS);
    // Three steps of 10 take the volume from 100 to 70, which the audio gets as the fraction 0.7.
    EXPECT_DOUBLE_EQ(audio.level, 0.7);
    Press(SDLK_m);
    // Mute sends 0 to the audio but leaves the volume at 70, which is how the second M can bring
    // back 0.7.
    EXPECT_DOUBLE_EQ(audio.level, 0.0);
    Press(SDLK_m);
    EXPECT_DOUBLE_EQ(audio.level, 0.7);
    // Held down: the steps repeat, and stop at silence.
    WndProc(window, Key(SDL_KEYDOWN, SDLK_MINUS));
    // With the press before it this makes 13 steps of 10 from 70: the seventh reaches 0 and the
    // other six must leave it there.
    for (int i = 0; i < 12; ++i)
        WndProc(window, Key(SDL_KEYDOWN, SDLK_MINUS, KMOD_NONE, true));
    EXPECT_DOUBLE_EQ(audio.level, 0.0);
    EXPECT_EQ(saving.Saved().volume, 0);
    // Every change is in the file at once.
    std::string problem;
    // Read back through LoadSettings while saving is still alive, so the value cannot come from a
    // write made in its destructor.
    EXPECT_EQ(LoadSettings((dir / "settings.ini").string(), problem).volume, 0);
}

TEST_F(ComfortsTest, AFolderThatCannotBeWrittenCostsOneLineAndNothingElse) {
    // Below a file: no one, root included, can make the folder.
    Comforts unsaved{device, audio, nullptr, Settings{}, "/dev/null/vortanix/settings.ini", false};
    window.comforts = &unsaved;
    ::testing::internal::CaptureStderr();
    Press(SDLK_m);
    Press(SDLK_m);
    Press(SDLK_MINUS);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this asks for a prefix:
    // nothing may be printed before the message.
    EXPECT_EQ(said.rfind("stgame: settings not saved: cannot make /dev/null/vortanix", 0), 0u)
        << said;
    // Mute on, mute off and a step down are three changes, yet the single newline shows that the
    // failure is told once.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // The step still reaches the audio, 100 to 90, though it could not be saved.
    EXPECT_DOUBLE_EQ(audio.level, 0.9);
}

} // namespace

namespace {

// A pad made with SDL's virtual joystick API, plugged into the event loop.
class GamepadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // Lets joystick events through even when no window of the program has the keyboard focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0)
            << SDL_GetError();
        ASSERT_TRUE(RegisterWindowEvents());
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        ZeroWorld(ShellWorld());
        ResetGame(ShellWorld());
        WindowInactive = 0;
        window.keyEvents = &log;
        window.gamepads = &pads;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        // With this type and the full counts of axes and buttons, SDL takes the pad for a game
        // controller, and the SDL_CONTROLLER_ numbers can be used directly as joystick button and
        // axis numbers below.
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        // Attaching only queues the news of a device. The pad is counted once that event has gone
        // through WndProc, so the check has to follow the pump.
        Pump();
        ASSERT_EQ(pads.Count(), 1u);
    }
    void TearDown() override {
        if (joystick) {
            // Looked up before the close, because the search needs the open joystick's instance id
            // and detaching needs the index.
            const int index = DeviceIndex();
            SDL_JoystickClose(joystick);
            if (index >= 0)
                SDL_JoystickDetachVirtual(index);
        }
        // Takes the removal out of SDL's queue now, so it does not turn up in the next test.
        Pump();
    }
    // Device indexes shift as devices come and go while the instance id stays, so the index is
    // searched for each time; -1 means the pad is no longer listed.
    int DeviceIndex() const {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(joystick))
                return i;
        return -1;
    }
    // The update turns the virtual pad's new state into events, so it comes before the queue is
    // read. Paint events are dropped, leaving Frames as the one way to run a frame in this
    // fixture.
    void Pump() {
        SDL_JoystickUpdate();
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type != PaintEvent)
                WndProc(window, event);
    }
    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
        Pump();
    }
    void Stick(int x, int y) {
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
        Pump();
    }
    void Focus(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        WndProc(window, event);
    }
    void Frames(int n) {
        SDL_Event paint{};
        paint.type = PaintEvent;
        for (int i = 0; i < n; ++i)
            WndProc(window, paint);
    }
    static int Flying() {
        int n = 0;
        for (const ShotSlot& s : ShellWorld().PlayerShots)
            n += s.state > 0;
        return n;
    }

    FakeDevice device;
    PaintRequests requests{&AcceptPost};
    struct Log final : KeyEventSink {
        // Writes "37v " for a press and "37^ " for a release, so one string shows the order of the
        // changes as well as their number.
        void KeyChanged(int vk, bool down) override {
            text += std::to_string(vk) + (down ? "v " : "^ ");
        }
        std::string text;
    } log;
    Gamepads pads;
    WindowContext window{device, device.target, requests};
    SDL_Joystick* joystick = nullptr;
};

TEST(PadKeys, DPadAndStickWithADeadZone) {
    struct Case {
        PadInput in;
        uint8_t keys; // bits: left, up, right, down, space
    };
    // The stick at 32767, 32767 gives right and down, 4 + 8 = 12, and a negative y is up. A stick
    // exactly at StickDeadZone counts, while one unit less on either axis gives nothing.
    const Case cases[] = {
        {{}, 0},
        {{true, false, false, false, false, 0, 0}, 0b00001},
        {{false, false, false, false, true, 0, 0}, 0b10000},
        {{false, false, false, false, false, -32768, 0}, 0b00001},
        {{false, false, false, false, false, 32767, 32767}, 0b01100},
        {{false, false, false, false, false, 0, -StickDeadZone}, 0b00010},
        {{false, false, false, false, false, StickDeadZone - 1, 1 - StickDeadZone}, 0},
        {{true, false, false, false, false, 32767, 0}, 0b00101}, // both: the game sorts it out
    };
    for (const Case& c : cases)
        EXPECT_EQ(PadKeysOf(c.in), c.keys) << int(c.keys);
}

TEST_F(GamepadTest, TheDPadMovesTheShipAndTheSouthButtonFiresOnce) {
    Frames(2);
    const float x0 = ShellWorld().PlayerX;
    Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    // The table changes while the event is handled, before any frame has run.
    EXPECT_EQ(ShellWorld().KeyDown[37], 1);
    Frames(5);
    EXPECT_LT(ShellWorld().PlayerX, x0);
    Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    EXPECT_EQ(ShellWorld().KeyDown[37], 0);

    EXPECT_EQ(Flying(), 0);
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Frames(6); // held: one press, one shot
    EXPECT_EQ(Flying(), 1);
    Button(SDL_CONTROLLER_BUTTON_A, false);
    // Only a new press fires again, so the button is let go first. The first shot is still in
    // flight one frame later, hence 2.
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Frames(1);
    EXPECT_EQ(Flying(), 2);
    Button(SDL_CONTROLLER_BUTTON_A, false);
    // Exactly what the keyboard's keys would have recorded.
    EXPECT_EQ(log.text, "37v 37^ 32v 32^ 32v 32^ ");
}

TEST_F(GamepadTest, TheStickSteersPastItsDeadZone) {
    Frames(2);
    const float y0 = ShellWorld().PlayerY;
    Stick(0, StickDeadZone / 2);
    Frames(3);
    EXPECT_EQ(ShellWorld().PlayerY, y0);
    // Positive y points down on the stick and in PlayerY alike, so the ship's y grows and the down
    // arrow's code, 40, is set.
    Stick(0, 30000);
    Frames(3);
    EXPECT_GT(ShellWorld().PlayerY, y0);
    EXPECT_EQ(ShellWorld().KeyDown[40], 1);
    Stick(0, 0);
    EXPECT_EQ(ShellWorld().KeyDown[40], 0);
}

// The keyboard's focus rule for the pad: a direction or the button still held
// at focus-in stays down (the ship goes on moving, no second volley), one let
// go while away is released.
TEST_F(GamepadTest, AControlHeldOverAFocusLossStaysDown) {
    struct Case {
        const char* what;
        SDL_GameControllerButton button;
        bool heldAtFocusIn;
        const char* changes;
    } cases[] = {
        {"a direction held throughout", SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, "37v "},
        {"a direction let go while away", SDL_CONTROLLER_BUTTON_DPAD_LEFT, false, "37v 37^ "},
        {"the button held throughout", SDL_CONTROLLER_BUTTON_A, true, "32v "},
        {"the button let go while away", SDL_CONTROLLER_BUTTON_A, false, "32v 32^ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one pad, one world and one log, so each starts from a reset game and an
        // empty log and ends with its button up.
        ResetGame(ShellWorld());
        log.text.clear();
        Frames(2);
        Button(c.button, true);
        Frames(1);
        const int shots = Flying();
        Focus(SDL_WINDOWEVENT_FOCUS_LOST);
        EXPECT_EQ(WindowInactive.load(), 1);
        // Let go between the two focus events, so the pad's state at focus-in differs from what
        // was down at the loss.
        if (!c.heldAtFocusIn)
            Button(c.button, false);
        Focus(SDL_WINDOWEVENT_FOCUS_GAINED);
        const int vk = c.button == SDL_CONTROLLER_BUTTON_A ? 32 : 37;
        EXPECT_EQ(ShellWorld().KeyDown[vk], c.heldAtFocusIn ? 1 : 0);
        const float x0 = ShellWorld().PlayerX;
        Frames(3);
        // The comparison is checked both ways: a held direction must have moved the ship left in
        // the three frames, one let go must not have.
        if (vk == 37)
            EXPECT_EQ(ShellWorld().PlayerX < x0, c.heldAtFocusIn);
        else
            EXPECT_EQ(Flying(), shots) << "no second volley";
        // A held control shows a single "v": neither focus event may release it or press it again.
        // The check comes before the button is let go below, which would add a "^".
        EXPECT_EQ(log.text, c.changes);
        Button(c.button, false);
    }
}

TEST_F(GamepadTest, PullingThePadOutLetsGoOfItsKeys) {
    Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(ShellWorld().KeyDown[39], 1);
    const int index = DeviceIndex();
    SDL_JoystickClose(joystick);
    // Cleared so that TearDown does not close and detach the pad a second time.
    joystick = nullptr;
    SDL_JoystickDetachVirtual(index);
    Pump();
    EXPECT_EQ(pads.Count(), 0u);
    // The test never lets the button go itself, so the release has to come out of the removal.
    EXPECT_EQ(ShellWorld().KeyDown[39], 0);
}

} // namespace
