// The window's events, made up as SDL would deliver them: keyboard tables,
// activation, paints and the sound manager's notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "app/WindowProc.h"
#include "game/Keys.h"
#include "game/World.h"
#include "tests/platform/FakeDevice.h"

namespace {

// Counts the paint events the window code asks for. It is a plain global because PaintRequests
// takes a bare function, and SetUp sets it back to 0.
int Posts = 0;
// Queues nothing and reports success, so a frame runs in these tests when one sends Paint()
// itself.
bool CountPost() {
    ++Posts;
    return true;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false,
              Uint32 time = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.timestamp = time;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    // HeldKeys is indexed by scancode, so an event built from SDLK_LEFT has to carry the same
    // scancode a test marks as held.
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event Window(Uint8 what, Uint32 time = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.timestamp = time;
    event.window.event = what;
    return event;
}

SDL_Event Paint(Uint32 time = 0) {
    SDL_Event event{};
    event.type = PaintEvent;
    event.common.timestamp = time;
    return event;
}

// The keyboard as SDL sees it at focus-in.
Uint8 HeldKeys[SDL_NUM_SCANCODES];
const Uint8* HeldKeyState(SDL_Window*, int* count) {
    *count = SDL_NUM_SCANCODES;
    return HeldKeys;
}

// Where the system cannot be asked (the browser): no state, and the page's
// repeat flag of each key's last key-down.
const Uint8* NoKeyState(SDL_Window*, int* count) {
    *count = 0;
    return nullptr;
}
bool PageSaysRepeat = false;
bool PageRepeat(int) {
    return PageSaysRepeat;
}

int FlyingShots() {
    int n = 0;
    for (const ShotSlot& s : ShellWorld().PlayerShots)
        n += s.state > 0;
    return n;
}

// Writes each reported change as its code, then v for down or ^ for up, and a space. Tests compare
// the whole string, so one change too many or too few fails.
struct KeyLog final : KeyEventSink {
    void KeyChanged(int vk, bool down) override {
        changes += std::to_string(vk) + (down ? "v " : "^ ");
    }
    std::string changes;
};

class WindowProcTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Video for SDL's keymap, which the focus rule reads.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_TRUE(RegisterWindowEvents());
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        ZeroWorld(ShellWorld());
        ResetGame(ShellWorld());
        Posts = 0;
        WindowInactive = 0;
        std::fill(std::begin(HeldKeys), std::end(HeldKeys), 0);
        window.keyboardState = &HeldKeyState;
        window.keyEvents = &log;
    }

    // Hands the event straight to WndProc, past SDL's queue, so its effects can be checked on the
    // next line.
    Dispatch Send(const SDL_Event& event) { return WndProc(window, event); }

    FakeDevice device;
    PaintRequests requests{&CountPost};
    KeyLog log;
    // Built from the device and the requests, so it must stay declared after them.
    WindowContext window{device, device.target, requests};
};

// A result of 0 means the key has no code in the game. NumLock decides for the number pad alone:
// KP_4 gives 37 without it and 0 with it, while the left arrow gives 37 either way.
TEST(KeyTable, VirtualKeyCodes) {
    struct Case {
        SDL_Keycode key;
        int vk;
        Uint16 mod = KMOD_NONE;
    };
    const Case cases[] = {
        {SDLK_LEFT, 37},
        {SDLK_UP, 38},
        {SDLK_RIGHT, 39},
        {SDLK_DOWN, 40},
        {SDLK_SPACE, 32},
        {SDLK_RETURN, 13},
        {SDLK_ESCAPE, 27},
        {SDLK_a, 65},
        {SDLK_z, 90},
        {SDLK_q, 81},
        {SDLK_0, 48},
        {SDLK_9, 57},
        {SDLK_F1, 0},
        {SDLK_LSHIFT, 0},
        {SDLK_LALT, 0},
        {SDLK_KP_ENTER, 13},
        // The number pad steers with NumLock off, as the arrows do.
        {SDLK_KP_4, 37},
        {SDLK_KP_8, 38},
        {SDLK_KP_6, 39},
        {SDLK_KP_2, 40},
        {SDLK_KP_5, 0},
        {SDLK_KP_7, 0},
        {SDLK_KP_4, 0, KMOD_NUM},
        {SDLK_KP_8, 0, KMOD_NUM},
        {SDLK_LEFT, 37, KMOD_NUM},
        {SDLK_KP_6, 39, KMOD_LSHIFT},
    };
    for (const Case& c : cases) {
        SDL_Keysym key{};
        key.sym = c.key;
        key.mod = c.mod;
        EXPECT_EQ(VirtualKeyOf(key), c.vk) << SDL_GetKeyName(c.key) << " mod " << c.mod;
    }
}

TEST_F(WindowProcTest, AHeldKeyFiresOnceAndReleaseClearsBothTables) {
    Send(Key(SDL_KEYDOWN, SDLK_SPACE));
    EXPECT_EQ(ShellWorld().KeyDown[VkSpace], 1);
    EXPECT_TRUE(KeyPressedOnce(ShellWorld(), VkSpace));
    for (int repeat = 0; repeat < 3; ++repeat) {
        Send(Key(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, true));
        EXPECT_EQ(ShellWorld().KeyDown[VkSpace], 1);
        EXPECT_FALSE(KeyPressedOnce(ShellWorld(), VkSpace));
    }
    Send(Key(SDL_KEYUP, SDLK_SPACE));
    Send(Paint());
    EXPECT_EQ(ShellWorld().KeyDown[32], 0);
    EXPECT_EQ(ShellWorld().KeyLatch[32], 0);
    Send(Key(SDL_KEYDOWN, SDLK_SPACE));
    EXPECT_TRUE(KeyPressedOnce(ShellWorld(), VkSpace)) << "the next press fires again";
}

TEST_F(WindowProcTest, NumberPadArrowsSteerAndRelease) {
    Send(Key(SDL_KEYDOWN, SDLK_KP_4));
    Send(Paint());
    EXPECT_EQ(ShellWorld().KeyDown[37], 1);
    Send(Key(SDL_KEYUP, SDLK_KP_4));
    Send(Paint());
    EXPECT_EQ(ShellWorld().KeyDown[37], 0);
    EXPECT_EQ(log.changes, "37v 37^ ");
}

// SDL's order on a focus loss: a made-up release of every held key, then the
// focus event, stamped in the same millisecond or, on a busy machine, tens
// of milliseconds apart.
TEST_F(WindowProcTest, AKeyHeldOverAFocusLossStaysDown) {
    Send(Key(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, false, 100));
    Send(Key(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, false, 110));
    Send(Paint());
    ASSERT_EQ(ShellWorld().KeyLatch[32], 1) << "the frame took the press";
    Send(Key(SDL_KEYUP, SDLK_LEFT, KMOD_NONE, false, 500));
    Send(Key(SDL_KEYUP, SDLK_SPACE, KMOD_NONE, false, 540));
    Send(Window(SDL_WINDOWEVENT_FOCUS_LOST, 575));
    EXPECT_EQ(WindowInactive.load(), 1);
    EXPECT_EQ(ShellWorld().KeyDown[37], 1);
    EXPECT_EQ(ShellWorld().KeyDown[32], 1);
    // Both still held when the focus comes back: nothing changes, and the
    // space bar, still latched, does not fire again.
    HeldKeys[SDL_SCANCODE_LEFT] = HeldKeys[SDL_SCANCODE_SPACE] = 1;
    Send(Window(SDL_WINDOWEVENT_FOCUS_GAINED, 900));
    Send(Key(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, false, 900));
    Send(Key(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, false, 900));
    EXPECT_EQ(WindowInactive.load(), 0);
    EXPECT_EQ(ShellWorld().KeyDown[37], 1);
    EXPECT_EQ(ShellWorld().KeyLatch[32], 1);
    EXPECT_FALSE(KeyPressedOnce(ShellWorld(), 32));
    EXPECT_EQ(log.changes, "37v 32v ");
}

TEST_F(WindowProcTest, AKeyLetGoWhileAwayIsReleasedAtFocusIn) {
    Send(Key(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, false, 100));
    Send(Key(SDL_KEYDOWN, SDLK_KP_8, KMOD_NONE, false, 100));
    Send(Key(SDL_KEYUP, SDLK_LEFT, KMOD_NONE, false, 500));
    Send(Key(SDL_KEYUP, SDLK_KP_8, KMOD_NONE, false, 500));
    Send(Window(SDL_WINDOWEVENT_FOCUS_LOST, 500));
    EXPECT_EQ(ShellWorld().KeyDown[37] + ShellWorld().KeyDown[38], 2);
    HeldKeys[SDL_SCANCODE_KP_8] = 1; // still held, whatever NumLock now says
    Send(Window(SDL_WINDOWEVENT_FOCUS_GAINED, 2000));
    EXPECT_EQ(ShellWorld().KeyDown[37], 0);
    EXPECT_EQ(ShellWorld().KeyLatch[37], 0);
    EXPECT_EQ(ShellWorld().KeyDown[38], 1);
    EXPECT_EQ(log.changes, "37v 38v 37^ ");
}

// Where nothing can be asked, the keys down when the focus went stay down
// until their next event settles them: an auto-repeat (held all along: no
// second volley), a press that is no repeat (let go while away and pressed
// anew: a volley of its own), or a wait with no repeat (let go while away).
TEST_F(WindowProcTest, WithoutAskingKeysWaitInDoubtForTheirNextEvent) {
    window.keyboardState = &NoKeyState;
    window.keyRepeated = &PageRepeat;
    struct Case {
        const char* what;
        SDL_Event next;
        bool repeat;
        int down, latch; // the space bar's, after `next` and a frame
        const char* changes;
    } cases[] = {
        {"an auto-repeat", Key(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, false, 1020), true, 1, 1,
         "32v "},
        {"a new press", Key(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, false, 1020), false, 1, 1,
         "32v 32^ 32v "},
        {"a release", Key(SDL_KEYUP, SDLK_SPACE, KMOD_NONE, false, 1020), false, 0, 0, "32v 32^ "},
        {"nothing for 400 ms", Paint(1400), false, 0, 0, "32v 32^ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.changes.clear();
        Send(Key(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, false, 100));
        Send(Paint());
        ASSERT_EQ(ShellWorld().KeyLatch[32], 1);
        Send(Key(SDL_KEYUP, SDLK_SPACE, KMOD_NONE, false, 500));
        Send(Window(SDL_WINDOWEVENT_FOCUS_LOST, 500));
        Send(Window(SDL_WINDOWEVENT_FOCUS_GAINED, 1000));
        EXPECT_EQ(ShellWorld().KeyDown[32], 1) << "in doubt, still down";
        PageSaysRepeat = c.repeat;
        Send(c.next);
        const int shots = FlyingShots();
        Send(Paint(1030)); // a release waits for the next event
        EXPECT_EQ(FlyingShots() > shots, std::string(c.what) == "a new press") << "a volley";
        EXPECT_EQ(ShellWorld().KeyDown[32], c.down);
        EXPECT_EQ(ShellWorld().KeyLatch[32], c.latch);
        EXPECT_EQ(log.changes, c.changes);
        Send(Key(SDL_KEYUP, SDLK_SPACE, KMOD_NONE, false, 2000));
        Send(Paint());
    }
}

// A release the player made stays a release before the next frame: at once
// before a paint or any other event; right before a focus loss, where it
// cannot be told from SDL's made-up ones, at the focus-in that comes before
// any frame.
TEST_F(WindowProcTest, RealReleasesTakeEffectBeforeTheNextFrame) {
    struct Case {
        const char* what;
        SDL_Event after;
    } cases[] = {
        {"a paint", Paint()},
        {"a focus loss 40 ms later", Window(SDL_WINDOWEVENT_FOCUS_LOST, 540)},
        {"a key press", Key(SDL_KEYDOWN, SDLK_a, KMOD_NONE, false, 500)},
        {"the window shown", Window(SDL_WINDOWEVENT_SHOWN, 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Send(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
        Send(Key(SDL_KEYDOWN, SDLK_RIGHT, KMOD_NONE, false, 400));
        Send(Key(SDL_KEYUP, SDLK_RIGHT, KMOD_NONE, false, 500));
        Send(c.after);
        if (WindowInactive.load() == 1)
            Send(Window(SDL_WINDOWEVENT_FOCUS_GAINED, 900)); // the key is not held
        EXPECT_EQ(ShellWorld().KeyDown[39], 0);
        Send(Paint());
        EXPECT_EQ(ShellWorld().KeyDown[39], 0);
    }
}

TEST_F(WindowProcTest, AReplayIgnoresTheKeyboard) {
    window.keyboardIgnored = true;
    Send(Key(SDL_KEYDOWN, SDLK_LEFT));
    Send(Paint());
    EXPECT_EQ(ShellWorld().KeyDown[37], 0);
    ShellWorld().KeyDown[39] = 1; // from the recording
    Send(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(ShellWorld().KeyDown[39], 1);
    EXPECT_EQ(log.changes, "");
}

TEST_F(WindowProcTest, SystemKeysLeaveTheTablesAlone) {
    Send(Key(SDL_KEYDOWN, SDLK_LEFT));
    Send(Key(SDL_KEYDOWN, SDLK_F4, KMOD_LALT));
    Send(Key(SDL_KEYDOWN, SDLK_a, KMOD_RALT));
    Send(Key(SDL_KEYUP, SDLK_LEFT, KMOD_LALT));
    Send(Paint());
    EXPECT_EQ(ShellWorld().KeyDown[37], 1) << "a release with Alt held is the system's";
    EXPECT_EQ(ShellWorld().KeyDown[65], 0);
}

TEST_F(WindowProcTest, FocusAndMinimisingSwitchTheInactiveFlag) {
    struct Case {
        Uint8 event;
        int inactive;
    };
    // The cases run in sequence, each from the flag the last one left: the move after minimising
    // must not clear it, and the regained focus does.
    const Case cases[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, 1},   {SDL_WINDOWEVENT_FOCUS_GAINED, 0},
        {SDL_WINDOWEVENT_MINIMIZED, 1},    {SDL_WINDOWEVENT_MOVED, 1},
        {SDL_WINDOWEVENT_FOCUS_GAINED, 0},
    };
    for (const Case& c : cases) {
        Send(Window(c.event));
        EXPECT_EQ(WindowInactive.load(), c.inactive) << int(c.event);
    }
}

TEST_F(WindowProcTest, EveryPaintEventRunsAFrameEvenWhileInactive) {
    Send(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    Send(Window(SDL_WINDOWEVENT_EXPOSED));
    Send(Window(SDL_WINDOWEVENT_EXPOSED));
    EXPECT_EQ(Posts, 1) << "system repaints merge too";
    SDL_Event paint{};
    paint.type = PaintEvent;
    Send(paint);
    EXPECT_EQ(ShellWorld().FrameCount, 1);
    Send(Window(SDL_WINDOWEVENT_EXPOSED));
    EXPECT_EQ(Posts, 2);
}

TEST_F(WindowProcTest, ClosingTheWindowQuits) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(Send(quit), Dispatch::Quit);
    EXPECT_EQ(Send(Window(SDL_WINDOWEVENT_CLOSE)), Dispatch::Quit);
    // Escape is an ordinary game key, code 27, and must not close the window.
    EXPECT_EQ(Send(Key(SDL_KEYDOWN, SDLK_ESCAPE)), Dispatch::Continue);
}

} // namespace
