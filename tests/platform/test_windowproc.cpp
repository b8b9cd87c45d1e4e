// The window's events, made up as SDL would deliver them: keyboard tables,
// activation, paints and the sound manager's notices.
#include <gtest/gtest.h>

#include "app/WindowProc.h"
#include "game/World.h"
#include "tests/platform/FakeDevice.h"

namespace {

int Posts = 0;
bool CountPost() {
    ++Posts;
    return true;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event Window(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

class WindowProcTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        ASSERT_TRUE(RegisterWindowEvents());
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        ZeroWorld();
        ResetGame();
        Posts = 0;
        WindowInactive = 0;
    }

    Dispatch Send(const SDL_Event& event) { return WndProc(window, event); }

    FakeDevice device;
    PaintRequests requests{&CountPost};
    WindowContext window{device, device.target, requests, {}};
};

TEST(KeyTable, VirtualKeyCodes) {
    struct Case {
        SDL_Keycode key;
        int vk;
    };
    const Case cases[] = {
        {SDLK_LEFT, 37},  {SDLK_UP, 38},     {SDLK_RIGHT, 39},  {SDLK_DOWN, 40},
        {SDLK_SPACE, 32}, {SDLK_RETURN, 13}, {SDLK_ESCAPE, 27}, {SDLK_a, 65},
        {SDLK_z, 90},     {SDLK_q, 81},      {SDLK_0, 48},      {SDLK_9, 57},
        {SDLK_F1, 0},     {SDLK_LSHIFT, 0},  {SDLK_KP_8, 0},    {SDLK_LALT, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyOf(c.key), c.vk) << SDL_GetKeyName(c.key);
}

TEST_F(WindowProcTest, AHeldKeyFiresOnceAndReleaseClearsBothTables) {
    Send(Key(SDL_KEYDOWN, SDLK_SPACE));
    EXPECT_EQ(KeyDown[32], 1);
    EXPECT_TRUE(KeyPressedOnce(32));
    for (int repeat = 0; repeat < 3; ++repeat) {
        Send(Key(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, true));
        EXPECT_EQ(KeyDown[32], 1);
        EXPECT_FALSE(KeyPressedOnce(32));
    }
    Send(Key(SDL_KEYUP, SDLK_SPACE));
    EXPECT_EQ(KeyDown[32], 0);
    EXPECT_EQ(KeyLatch[32], 0);
    Send(Key(SDL_KEYDOWN, SDLK_SPACE));
    EXPECT_TRUE(KeyPressedOnce(32)) << "the next press fires again";
}

TEST_F(WindowProcTest, SystemKeysLeaveTheTablesAlone) {
    Send(Key(SDL_KEYDOWN, SDLK_LEFT));
    Send(Key(SDL_KEYDOWN, SDLK_F4, KMOD_LALT));
    Send(Key(SDL_KEYDOWN, SDLK_a, KMOD_RALT));
    Send(Key(SDL_KEYUP, SDLK_LEFT, KMOD_LALT));
    EXPECT_EQ(KeyDown[37], 1) << "a release with Alt held is the system's";
    EXPECT_EQ(KeyDown[65], 0);
}

TEST_F(WindowProcTest, FocusAndMinimisingSwitchTheInactiveFlag) {
    struct Case {
        Uint8 event;
        int inactive;
    };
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
    EXPECT_EQ(FrameCount, 1);
    Send(Window(SDL_WINDOWEVENT_EXPOSED));
    EXPECT_EQ(Posts, 2);
}

TEST_F(WindowProcTest, ClosingTheWindowQuits) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(Send(quit), Dispatch::Quit);
    EXPECT_EQ(Send(Window(SDL_WINDOWEVENT_CLOSE)), Dispatch::Quit);
    EXPECT_EQ(Send(Key(SDL_KEYDOWN, SDLK_ESCAPE)), Dispatch::Continue);
}

} // namespace

#include "sound/DShowHLP.h"
#include "tests/platform/FakeMixer.h"

namespace {

TEST_F(WindowProcTest, ALoopingSoundsEndComesBackThroughTheEventQueue) {
    FakeMixer mixer;
    mixer.files = {"sound/bgm01.mp3"};
    DShowHLP::Init(mixer);
    DShowHLP::Load("sound\\bgm01.mp3", "bgm001");
    DShowHLP::Play("bgm001", true, &MainWindowNotify());
    mixer.End(0);

    SDL_Event event;
    int notices = 0;
    while (SDL_PollEvent(&event)) {
        notices += event.type == GraphNotifyEvent;
        Send(event);
    }
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(mixer.channels[0].playing);
    EXPECT_EQ(mixer.channels[0].starts, 2);
    DShowHLP::Shutdown();
}

} // namespace
