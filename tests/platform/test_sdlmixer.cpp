// The SDL_mixer backend on SDL's dummy output, which plays in real time: a
// looping sound's ends come back from the audio thread through the event
// queue and start it again.
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "app/WindowProc.h"
#include "platform/FileRead.h"
#include "platform/SdlMixer.h"
#include "platform/SoundDecode.h"
#include "sound/DShowHLP.h"

namespace {

// A mono 16-bit WAV of `ms` milliseconds of a square wave.
void WriteWav(const std::string& path, int ms) {
    // 120 ms gives 22050 * 120 / 1000 = 2646 samples, or 5292 bytes. The product is formed in 32
    // bits, so a length beyond about 194 seconds would overflow.
    const uint32_t rate = 22050, samples = rate * ms / 1000, bytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // Both helpers write the number's bytes as they lie in memory, and WAV is little-endian, so
    // this relies on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data chunk's header make 36, plus the samples.
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8);
    // A 16-byte format chunk: plain PCM, one channel, the rate, the bytes per second, 2 bytes per
    // sample frame and 16 bits.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out.write("data", 4), u32(bytes);
    // The sign changes every 25 samples, so a full wave takes 50: a tone of 441 Hz.
    for (uint32_t i = 0; i < samples; ++i)
        u16((i / 25) % 2 ? 8000 : static_cast<uint16_t>(-8000));
}

class SdlMixerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must come before the mixer opens its device. The 1 replaces a driver already set in the
        // environment, so the tests need no sound card.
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

    // Lets the audio thread play for `ms`.
    static void Pump(int ms) { SDL_Delay(static_cast<Uint32>(ms)); }

    void PlaysOnceBesideAnother(const std::string& file);
    void PlaysFromAPointIn();

    static inline std::string dir;
    SdlMixer mixer;
};

// `frames` silent MPEG-2.5 layer III frames, 8 kHz mono: 72 ms in 72 bytes
// each; or at 11025 Hz, 52 ms in 52 bytes. Free format: no bit rate in the
// header, the frame's length told by where the next one starts.
std::string SilentMp3(long frames, bool at11025 = false, bool freeFormat = false) {
    std::string frame(at11025 ? 52 : 72, '\0');
    frame[0] = '\xFF', frame[1] = '\xE3', frame[2] = at11025 ? '\x10' : '\x18', frame[3] = '\xC0';
    if (freeFormat)
        frame[2] &= 0x0F;
    std::string file;
    for (long i = 0; i < frames; ++i)
        file += frame;
    return file;
}

void WriteSilentMp3(const std::string& path, long frames) {
    std::ofstream(path, std::ios::binary) << SilentMp3(frames);
}

std::vector<uint8_t> Shipped(const std::string& file) {
    std::vector<uint8_t> bytes;
    std::string why;
    // The limit is 64 MiB, as 64 << 20 is in bytes.
    EXPECT_TRUE(ReadWholeFile(std::string(VX_ASSET_DIR) + "/" + file, 64 << 20, bytes, why))
        << file << ": " << why;
    return bytes;
}

TEST_F(SdlMixerTest, UnreadableFilesFailToLoadWithTheirReason) {
    // 50000 frames of 72 ms are 3600 seconds, exactly an hour, in a file of only 3.6 MB.
    WriteSilentMp3(dir + "hour.mp3", 50000);
    // The length of 26 is given because the text holds zero bytes, and the first would otherwise
    // end the string.
    std::ofstream(dir + "midi.mp3", std::ios::binary)
        << std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26);
    // symlink fails when the name exists, so a leftover link has to go first.
    std::remove((dir + "zero.mp3").c_str());
    // Reading /dev/zero never reaches an end, so the file has to be refused by its kind before it
    // is read.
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
        // The same name serves every case, since a failed load leaves no entry behind. The empty
        // table at the end confirms it.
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

// `file` lasts about 120 ms.
void SdlMixerTest::PlaysOnceBesideAnother(const std::string& file) {
    DShowHLP::Load(file, "tone");
    DShowHLP::Load(file, "other");
    const int channel = DShowHLP::Sounds.at("tone").channel;
    DShowHLP::Play("other");
    DShowHLP::Play("tone");
    EXPECT_TRUE(mixer.Playing(channel));
    EXPECT_TRUE(mixer.Playing(DShowHLP::Sounds.at("other").channel)) << "both play at once";
    // Restarted while it plays, from its beginning: it still ends once.
    Pump(60);
    DShowHLP::Play("tone");
    EXPECT_TRUE(mixer.Playing(channel));
    bool playing = true;
    for (int wait = 0; wait < 100 && playing; ++wait)
        Pump(10), playing = mixer.Playing(channel);
    EXPECT_FALSE(playing) << "it ends";
    Pump(300);
    EXPECT_FALSE(mixer.Playing(channel)) << "played once, it stays silent";
}

TEST_F(SdlMixerTest, ASoundPlaysOnceBesideAnother) {
    PlaysOnceBesideAnother(dir + "short.wav");
}

TEST(SoundStream, GivesTheSamplesOfTheWholeDecode) {
    std::vector<uint8_t> cut = Shipped("sound/bgm02.mp3");
    cut.resize(cut.size() / 2);
    const std::string silence = SilentMp3(40);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"music", Shipped("sound/bgm01.mp3")},
        {"an effect", Shipped("sound/SHOT.mp3")},
        {"a tick shorter than a frame's samples", Shipped("sound/Loc2.mp3")},
        {"a cut file", cut},
        {"8 kHz mono", {silence.begin(), silence.end()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pcm whole;
        std::string why;
        ASSERT_TRUE(DecodeSound(c.bytes.data(), c.bytes.size(), whole, why)) << why;
        std::vector<uint8_t> bytes = c.bytes;
        SoundStream stream;
        ASSERT_TRUE(stream.Open(bytes, 0, why)) << why;
        EXPECT_TRUE(bytes.empty()) << "the stream holds the file";
        EXPECT_EQ(stream.frames * stream.channels * 2, whole.bytes.size()) << "counted ahead";
        // Twice: a rewind starts it again from its first sample.
        for (int play = 0; play < 2; ++play) {
            std::vector<uint8_t> heard;
            uint8_t buffer[1000]; // not a whole number of MPEG frames
            for (size_t got; (got = stream.Read(buffer, sizeof buffer)) > 0;)
                heard.insert(heard.end(), buffer, buffer + got);
            EXPECT_TRUE(heard == whole.bytes) << "play " << play;
            stream.SeekTo(0);
        }
        // From a third of the way in, its samples from there; from its end, none.
        const uint64_t frameBytes = uint64_t(stream.channels) * 2;
        for (const uint64_t at : {stream.frames / 3, stream.frames, stream.frames + 1}) {
            stream.SeekTo(at);
            std::vector<uint8_t> heard(whole.bytes.size() + 1000);
            heard.resize(stream.Read(heard.data(), heard.size()));
            const size_t skip = std::min<size_t>(at * frameBytes, whole.bytes.size());
            EXPECT_TRUE(std::equal(heard.begin(), heard.end(), whole.bytes.begin() + skip,
                                   whole.bytes.end()))
                << "from frame " << at << " of " << stream.frames << ": " << heard.size()
                << " bytes";
        }
    }
}

TEST(SoundStream, TakesOnlyLongMp3sAndRefusesWhatTheWholeDecodeRefuses) {
    const std::string changing = SilentMp3(20) + SilentMp3(20, true);
    const std::string hour = SilentMp3(50000);
    const struct {
        const char* what;
        std::string bytes;
        // Counted in decoded bytes: 20 frames of 576 samples at 2 bytes are 23040. Exactly that
        // much is streamed; with a least of 23041 the same file is left alone.
        uint64_t least;
        const char* reason; // null: taken; empty: left to be decoded whole
    } cases[] = {
        {"long enough", SilentMp3(20), 20 * 576 * 2, nullptr},
        {"too short to stream", SilentMp3(20), 20 * 576 * 2 + 1, ""},
        {"a WAV file", "RIFF1234WAVEdata", 0, ""},
        {"not a sound", "just some text", 0, ""},
        {"a rate that changes", changing, 0, "changes its sample rate or channels part way"},
        {"an hour", hour, 0, "lasts 1 h 0 min, at most 15 min"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        SoundStream stream;
        std::string why;
        // There are three outcomes: taken, with no reason and the bytes gone; left for the whole
        // decode, false with an empty reason; or refused, false with a reason.
        EXPECT_EQ(stream.Open(bytes, c.least, why), c.reason == nullptr);
        EXPECT_EQ(why, c.reason ? c.reason : "");
        EXPECT_EQ(bytes.empty(), c.reason == nullptr) << "a refused file stays with its caller";
        Pcm whole;
        // Only real refusals are compared with the whole decode. An empty reason says nothing
        // about whether the bytes can be decoded.
        if (c.reason && *c.reason) {
            EXPECT_FALSE(DecodeSound(bytes.data(), bytes.size(), whole, why))
                << "the whole decode refuses it too";
        }
    }
}

// Everything the mixer sends to the device, from the audio thread.
std::mutex HeardLock;
// Filled on the audio thread and read by the test, so it is touched only with HeardLock held.
std::vector<int16_t> Heard;
// The length is in bytes, two to a sample. SDL_mixer calls this after mixing, so silence between
// sounds is collected too.
void Listen(void*, Uint8* stream, int length) {
    std::lock_guard<std::mutex> lock(HeardLock);
    const auto* samples = reinterpret_cast<const int16_t*>(stream);
    Heard.insert(Heard.end(), samples, samples + length / 2);
}

// Every MP3 streamed.
class StreamedSdlMixerTest : public SdlMixerTest {
protected:
    // Runs before SetUp hands the mixer to Init, so nothing is open yet when it is replaced.
    StreamedSdlMixerTest() { mixer = SdlMixer(0); }
};

TEST_F(StreamedSdlMixerTest, AStreamedSoundPlaysOnceBesideAnother) {
    WriteSilentMp3(dir + "short.mp3", 2); // 144 ms
    PlaysOnceBesideAnother(dir + "short.mp3");
}

TEST_F(StreamedSdlMixerTest, AStreamedSoundIsHeardAsDecodedAndEnds) {
    // The dummy device takes the mixer's own format: 44100 Hz, 16 bits, stereo.
    const std::string file = std::string(VX_ASSET_DIR) + "/sound/SHOT.mp3";
    std::vector<uint8_t> bytes = Shipped("sound/SHOT.mp3");
    Pcm whole;
    std::string why;
    ASSERT_TRUE(DecodeSound(bytes.data(), bytes.size(), whole, why)) << why;
    const auto* decoded = reinterpret_cast<const int16_t*>(whole.bytes.data());
    const size_t samples = whole.bytes.size() / 2;

    DShowHLP::Load(file, "shot");
    {
        std::lock_guard<std::mutex> lock(HeardLock);
        Heard.clear();
    }
    Mix_SetPostMix(&Listen, nullptr);
    const int channel = DShowHLP::Sounds.at("shot").channel;
    for (int play = 0; play < 2; ++play) {
        DShowHLP::Play("shot");
        EXPECT_TRUE(mixer.Playing(channel));
        Pump(700); // twice its length
        EXPECT_FALSE(mixer.Playing(channel)) << "it ends";
    }
    Mix_SetPostMix(nullptr, nullptr);
    std::lock_guard<std::mutex> lock(HeardLock);
    const size_t start =
        std::find_if(decoded, decoded + samples, [](int16_t s) { return s; }) - decoded;
    size_t from = 0;
    for (int play = 0; play < 2; ++play) {
        SCOPED_TRACE(play);
        const auto at =
            std::find_if(Heard.begin() + from, Heard.end(), [](int16_t s) { return s; });
        ASSERT_GE(Heard.end() - at, ptrdiff_t(samples - start));
        EXPECT_TRUE(std::equal(decoded + start, decoded + samples, at)) << "sample for sample";
        from = at - Heard.begin() + (samples - start);
        const size_t after = std::min(Heard.size(), from + 2 * 1024);
        EXPECT_TRUE(std::all_of(Heard.begin() + from, Heard.begin() + after, [](int16_t s) {
            return s == 0;
        })) << "silence after it";
    }
}

// SHOT.mp3 from 100 ms in: its samples from there on, sample for sample; from
// past its end, nothing.
void SdlMixerTest::PlaysFromAPointIn() {
    const std::vector<uint8_t> bytes = Shipped("sound/SHOT.mp3");
    Pcm whole;
    std::string why;
    ASSERT_TRUE(DecodeSound(bytes.data(), bytes.size(), whole, why)) << why;
    ASSERT_EQ(whole.rate, 44100); // the dummy device's rate: no resampling
    const auto* decoded = reinterpret_cast<const int16_t*>(whole.bytes.data());
    const size_t samples = whole.bytes.size() / 2, skip = 4410 * size_t(whole.channels);
    ASSERT_LT(skip, samples);
    DShowHLP::Load(std::string(VX_ASSET_DIR) + "/sound/SHOT.mp3", "shot");
    const int channel = DShowHLP::Sounds.at("shot").channel;
    {
        std::lock_guard<std::mutex> lock(HeardLock);
        Heard.clear();
    }
    Mix_SetPostMix(&Listen, nullptr);
    DShowHLP::PlayFrom("shot", 100);
    EXPECT_TRUE(mixer.Playing(channel));
    Pump(700);
    EXPECT_FALSE(mixer.Playing(channel)) << "it ends";
    DShowHLP::PlayFrom("shot", 60000);
    EXPECT_FALSE(mixer.Playing(channel)) << "past its end";
    Mix_SetPostMix(nullptr, nullptr);
    std::lock_guard<std::mutex> lock(HeardLock);
    const int16_t* first =
        std::find_if(decoded + skip, decoded + samples, [](int16_t v) { return v; });
    const auto at = std::find_if(Heard.begin(), Heard.end(), [](int16_t v) { return v; });
    ASSERT_NE(first, decoded + samples) << "SHOT.mp3 is silent past 100 ms";
    ASSERT_GE(Heard.end() - at, decoded + samples - first);
    EXPECT_TRUE(std::equal(first, decoded + samples, at)) << "sample for sample";
}

TEST_F(SdlMixerTest, ADecodedSoundPlaysFromAPointIn) {
    PlaysFromAPointIn();
}

TEST_F(StreamedSdlMixerTest, AStreamedSoundPlaysFromAPointIn) {
    PlaysFromAPointIn();
}

} // namespace

// A WAV whose format chunk is `format` (tag first) and whose data is `data` bytes of zeros.
std::string WavOf(const std::string& format, uint32_t data) {
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    return "RIFF" + u32(uint32_t(20 + format.size() + data)) + "WAVEfmt " +
           u32(uint32_t(format.size())) + format + "data" + u32(data) + std::string(data, '\0');
}

// Sounds a decoder reads only with care: free-format MP3 (no bit rate in the
// headers, a frame's length told by the next header), and WAVs whose decoded
// size is worked out from the format before SDL decodes the whole in one go;
// a length just over the cap is not said as the cap.
TEST(DecodeSound, FreeFormatMp3AndWavsMeasuredBeforeDecoding) {
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // IMA ADPCM, mono 8 kHz: 36-byte blocks of 65 samples; or a header that
    // says 65535 samples a block, 4 MB of blocks decoding to 16 GiB.
    const std::string ima =
        u16(0x11) + u16(1) + u32(8000) + u32(4000) + u16(36) + u16(4) + u16(2) + u16(65);
    std::string lying = ima;
    lying.replace(18, 2, u16(65535));
    lying.replace(8, 4, u32(1u << 30)); // a byte rate that passes the length check
    const struct {
        const char* what;
        std::string bytes;
        size_t pcmBytes;     // when it decodes
        const char* refusal; // else
    } cases[] = {
        {"free-format MP3", SilentMp3(20, false, true), 20 * 576 * 2, nullptr},
        {"free-format MP3 of two frames", SilentMp3(2, false, true), 2 * 576 * 2, nullptr},
        {"free-format MP3 of one frame", SilentMp3(1, false, true), 0,
         "cannot decode this free-format MP3 (no bit rate in its headers: a frame ends where "
         "the next one starts): "},
        {"IMA ADPCM WAV", WavOf(ima, 36 * 10), 65 * 10 * 2, nullptr},
        {"an MP3 a frame over 15 min (900.07 s)", SilentMp3(12501), 0,
         "lasts 15 min 1 s, at most 15 min"},
        {"IMA ADPCM WAV of 16 GiB", WavOf(lying, 36 << 17), 0,
         "decodes to 16383 MiB, at most 256 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pcm pcm;
        std::string why;
        const bool ok =
            DecodeSound(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), pcm, why);
        EXPECT_EQ(ok, c.refusal == nullptr) << why;
        if (c.refusal)
            EXPECT_EQ(why.substr(0, std::strlen(c.refusal)), c.refusal);
        else
            EXPECT_EQ(pcm.bytes.size(), c.pcmBytes);
    }
}
