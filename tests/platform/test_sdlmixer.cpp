// The SDL_mixer backend on SDL's dummy output, which plays in real time: a
// looping sound's ends come back from the audio thread through the event
// queue and start it again.
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/WindowProc.h"
#include "platform/SdlMixer.h"
#include "sound/DShowHLP.h"

namespace {

// A mono 16-bit WAV of `ms` milliseconds of a square wave.
void WriteWav(const std::string& path, int ms) {
    const uint32_t rate = 22050, samples = rate * ms / 1000, bytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8);
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out.write("data", 4), u32(bytes);
    for (uint32_t i = 0; i < samples; ++i)
        u16((i / 25) % 2 ? 8000 : static_cast<uint16_t>(-8000));
}

class SdlMixerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        ASSERT_TRUE(RegisterWindowEvents());
        // A folder of this process's own: ctest runs each test in a process of
        // its own, at the same time, and each writes these files.
        dir = testing::TempDir() + "vx_sdlmixer_" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(dir);
        WriteWav(dir + "short.wav", 120);
        std::ofstream(dir + "broken.mp3") << "not a sound at all";
    }
    static void TearDownTestSuite() {
        SDL_Quit();
        std::filesystem::remove_all(dir);
    }
    void SetUp() override { ASSERT_TRUE(DShowHLP::Init(mixer)) << mixer.DeviceError(); }
    void TearDown() override { DShowHLP::Shutdown(); }

    // Hands every queued sound notice to the manager for `ms`; returns how many came.
    int Pump(int ms) {
        int notices = 0;
        const Uint32 end = SDL_GetTicks() + ms;
        SDL_Event event;
        while (SDL_GetTicks() < end) {
            while (SDL_PollEvent(&event)) {
                if (event.type != GraphNotifyEvent)
                    continue;
                ++notices;
                DShowHLP::OnGraphNotify(static_cast<DShowHLP::Sound*>(event.user.data1));
            }
            SDL_Delay(5);
        }
        return notices;
    }

    static inline std::string dir;
    SdlMixer mixer;
};

// `frames` silent MPEG-2.5 layer III frames, 8 kHz mono: 72 ms in 72 bytes each.
void WriteSilentMp3(const std::string& path, long frames) {
    std::string frame(72, '\0');
    frame[0] = '\xFF', frame[1] = '\xE3', frame[2] = '\x18', frame[3] = '\xC0';
    std::ofstream out(path, std::ios::binary);
    for (long i = 0; i < frames; ++i)
        out << frame;
}

TEST_F(SdlMixerTest, UnreadableFilesFailToLoadWithTheirReason) {
    WriteSilentMp3(dir + "hour.mp3", 50000);
    std::ofstream(dir + "midi.mp3", std::ios::binary)
        << std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26);
    std::remove((dir + "zero.mp3").c_str());
    ASSERT_EQ(symlink("/dev/zero", (dir + "zero.mp3").c_str()), 0);
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"missing.mp3", "no such file"},
        {"broken.mp3", "not an MP3 or WAV sound"},
        {"midi.mp3", "not an MP3 or WAV sound (it is a MIDI file)"},
        {"zero.mp3", "is not a regular file (a device)"},
        {"hour.mp3", "lasts 1 h 0 min, at most 15 min"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_THROW(DShowHLP::Load(dir + c.file, "x", reason), int) << c.file;
        EXPECT_EQ(reason, c.reason) << c.file;
    }
    EXPECT_TRUE(DShowHLP::Sounds.empty());
}

TEST_F(SdlMixerTest, AOneFrameMp3Loads) {
    WriteSilentMp3(dir + "one.mp3", 1);
    std::string reason;
    DShowHLP::Load(dir + "one.mp3", "one", reason);
    EXPECT_EQ(DShowHLP::Sounds.count("one"), 1u) << reason;
}

TEST_F(SdlMixerTest, ALoopRestartsFromTheAudioThreadUntilPlayedOnce) {
    DShowHLP::Load(dir + "short.wav", "tone");
    DShowHLP::Load(dir + "short.wav", "other");
    const int channel = DShowHLP::Sounds.at("tone").channel;
    DShowHLP::Play("other", false, nullptr);
    DShowHLP::Play("tone", true, &MainWindowNotify());
    EXPECT_TRUE(mixer.Playing(channel));
    EXPECT_TRUE(mixer.Playing(DShowHLP::Sounds.at("other").channel)) << "both play at once";

    EXPECT_GE(Pump(600), 2) << "a 120 ms sound ends several times in 600 ms";
    // The pump may stop just as the tone ends, before the audio thread (slow
    // on a busy machine) has started it again.
    bool playing = mixer.Playing(channel);
    for (int wait = 0; wait < 50 && !playing; ++wait)
        Pump(10), playing = mixer.Playing(channel);
    EXPECT_TRUE(playing);

    DShowHLP::Play("tone", false, nullptr);
    Pump(300);
    EXPECT_FALSE(mixer.Playing(channel)) << "played once, it ends and stays silent";
}

} // namespace
