// The shipped sounds of the asset table, decoded with SDL2_mixer's Mix_LoadWAV as the game
// loads them (run with SDL_AUDIODRIVER=dummy).
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "game/AssetTable.h"

namespace {

constexpr int kRate = 44100;

// The file of the sound the game plays as `name`.
std::string SoundFile(std::string_view name) {
    for (const AssetFile& f : AssetFiles)
        if (f.kind == AssetKind::Sound && f.name == name)
            return f.path;
    ADD_FAILURE() << "no sound named " << name;
    return "";
}

bool IsMusic(const AssetFile& f) {
    return std::string_view(f.name).starts_with("bgm");
}

class Sounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        SDL_Quit();
    }

    // Decoded stereo frames, averaged to mono, in -1..1.
    static std::vector<float> Decode(const std::string& file) {
        const std::string path = std::string(VX_ASSET_DIR) + "/" + file;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            ADD_FAILURE() << path << ": " << Mix_GetError();
            return {};
        }
        const auto* s = reinterpret_cast<const std::int16_t*>(chunk->abuf);
        std::vector<float> mono(chunk->alen / 4);
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] = (s[2 * i] + s[2 * i + 1]) / 65536.0f;
        Mix_FreeChunk(chunk);
        return mono;
    }

    // The highest sample of either channel, from `from` to `to` frames.
    static double Peak(const std::string& file, size_t from = 0, size_t to = SIZE_MAX) {
        const std::string path = std::string(VX_ASSET_DIR) + "/" + file;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            ADD_FAILURE() << path << ": " << Mix_GetError();
            return 0;
        }
        const auto* s = reinterpret_cast<const std::int16_t*>(chunk->abuf);
        int peak = 0;
        const size_t end = std::min<size_t>(chunk->alen / 4, to);
        for (size_t i = 2 * from; i < 2 * end; ++i)
            peak = std::max(peak, std::abs(int(s[i])));
        Mix_FreeChunk(chunk);
        return peak / 32768.0;
    }

    static double RmsDb(const std::vector<float>& pcm, size_t from, size_t to) {
        double e = 0;
        to = std::min(to, pcm.size());
        for (size_t i = from; i < to; ++i)
            e += double(pcm[i]) * pcm[i];
        return 10 * std::log10(std::max(e / std::max<size_t>(to - from, 1), 1e-12));
    }
};

TEST_F(Sounds, EveryFileDecodesWithADurationThatFitsItsUse) {
    const struct {
        std::string_view name;
        double least, most; // seconds
    } cases[] = {
        // Music: see MusicEndsJustBeforeItsNextCue.
        {"bgm001", 60, 84},
        {"bgm002", 60, 84},
        {"bgm003", 60, 84},
        // Several hits may start within a frame of each other.
        {"hit", 0.2, 1.0},
        {"pow", 0.05, 1.0},
        // Shorter than one mixer buffer: see LockToneIsATickThatARestartPlaysWhole.
        {"loc", 0.005, 0.1},
    };
    size_t sounds = 0;
    for (const AssetFile& f : AssetFiles)
        sounds += f.kind == AssetKind::Sound;
    EXPECT_EQ(std::size(cases), sounds) << "every sound of the table has its case";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> pcm = Decode(SoundFile(c.name));
        const double seconds = double(pcm.size()) / kRate;
        EXPECT_GE(seconds, c.least);
        EXPECT_LE(seconds, c.most);
        EXPECT_GT(RmsDb(pcm, 0, pcm.size()), -45.0) << "nearly silent";
    }
}

TEST_F(Sounds, MusicEndsJustBeforeItsNextCue) {
    // The cues come 2490 frames apart after the first and 2500 after the others;
    // a frame lasts 33 ms, as the frame clock keeps to its grid. A track must be
    // over by its next cue, and leave at most half a second of silence. The
    // last track's cue at the stage's end comes 1810 frames before the wrap's
    // first: its outro plays over the next opening on purpose.
    constexpr double frame = 0.033;
    const struct {
        std::string_view name;
        std::vector<int> gaps; // frames from each of its cues to the next
    } cases[] = {
        {"bgm001", {2490, 2500}},
        {"bgm002", {2500, 2500}},
        {"bgm003", {2500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double seconds = double(Decode(SoundFile(c.name)).size()) / kRate;
        for (int gap : c.gaps) {
            EXPECT_LE(seconds, gap * frame) << "plays over the next track";
            EXPECT_GE(seconds, gap * frame - 0.5) << "silence before the next cue";
        }
    }
}

TEST_F(Sounds, MusicHoldsItsLevelUntilItsLastSeconds) {
    // A track plays alone until its next cue: no stretch of it may fall away
    // (the last track once ended in 23 s of near silence mid-stage). Each 3 s
    // window up to the last 3 s stays within 9 dB of the whole track.
    for (std::string_view name : {"bgm001", "bgm002", "bgm003"}) {
        SCOPED_TRACE(name);
        const std::vector<float> pcm = Decode(SoundFile(name));
        ASSERT_GT(pcm.size(), size_t(kRate * 60));
        const double whole = RmsDb(pcm, 0, pcm.size());
        double lowest = 0;
        size_t at = 0;
        for (size_t s = 0; s + 6 * kRate <= pcm.size(); s += kRate / 2) {
            const double w = RmsDb(pcm, s, s + 3 * kRate);
            if (w < lowest || s == 0)
                lowest = w, at = s;
        }
        EXPECT_GT(lowest, whole - 9.0) << "quiet from " << double(at) / kRate << " s";
    }
}

TEST_F(Sounds, NoSumOfOneTrackAndTheEffectsCanClip) {
    // Each sound plays on its own channel at full level, so the loudest sum is
    // one track's peak plus each effect's, per output channel. At the wrap the
    // last track's outro plays under the first track's first 23 s too.
    constexpr size_t wrap = size_t(1810 * 0.033 * kRate), opening = 23 * kRate;
    const double effects = Peak(SoundFile("hit")) + Peak(SoundFile("loc"));
    double music = 0;
    for (std::string_view name : {"bgm001", "bgm002", "bgm003"})
        music = std::max(music, Peak(SoundFile(name)));
    EXPECT_LT(music + effects, 1.0);
    EXPECT_LT(Peak(SoundFile("bgm001"), 0, opening) + Peak(SoundFile("bgm003"), wrap) + effects,
              1.0);
}

TEST_F(Sounds, EveryFileIs44100HzStereoWithAGaplessTag) {
    for (const AssetFile& f : AssetFiles) {
        if (f.kind != AssetKind::Sound)
            continue;
        SCOPED_TRACE(f.path);
        std::ifstream in(std::string(VX_ASSET_DIR) + "/" + f.path, std::ios::binary);
        std::vector<unsigned char> head(4096);
        in.read(reinterpret_cast<char*>(head.data()), head.size());
        head.resize(in.gcount());
        ASSERT_GE(head.size(), 200u);
        // The file opens with an MPEG-1 Layer III frame header, no ID3 tag first.
        ASSERT_EQ(head[0], 0xFF);
        ASSERT_EQ(head[1] & 0xFE, 0xFA) << "not MPEG-1 Layer III";
        EXPECT_EQ((head[2] >> 2) & 3, 0) << "not 44100 Hz";
        EXPECT_NE(head[3] >> 6, 3) << "mono";
        EXPECT_GE(head[2] >> 4, 11) << "under 192 kbps"; // bitrate index 11: 192 kbps
        // That first frame carries the info tag with the encoder delay and padding,
        // which the decoder uses to drop the silence the encoder added.
        const std::string frame(head.begin(), head.begin() + 200);
        EXPECT_NE(frame.find("Info"), std::string::npos);
        EXPECT_NE(frame.find("LAME"), std::string::npos);
    }
}

TEST_F(Sounds, LockToneIsATickThatARestartPlaysWhole) {
    // Restarted in every frame while a target is locked, and started only at
    // the beginning of a mixer buffer (SdlMixer::BufferFrames): all of it fits
    // in one buffer, it sounds from its first milliseconds (an encoder delay
    // left in would be silence), and it starts and ends at zero, so no
    // restart can click.
    const std::vector<float> pcm = Decode(SoundFile("loc"));
    ASSERT_GT(pcm.size(), 100u);
    size_t last = 0;
    for (size_t i = 0; i < pcm.size(); ++i)
        if (std::fabs(pcm[i]) > 1e-4f)
            last = i;
    EXPECT_LT(last, 1024u);
    const double body = RmsDb(pcm, kRate * 2 / 1000, kRate * 8 / 1000);
    EXPECT_GT(body, -40.0);
    EXPECT_LT(RmsDb(pcm, 0, kRate / 4000), body - 12.0);
    EXPECT_LT(RmsDb(pcm, last - kRate / 4000, last + 1), body - 20.0);
}

TEST_F(Sounds, MusicTracksEndSoftlyAtSimilarLoudness) {
    std::vector<double> loudness;
    for (const AssetFile& f : AssetFiles) {
        if (f.kind != AssetKind::Sound || !IsMusic(f))
            continue;
        SCOPED_TRACE(f.path);
        const std::vector<float> pcm = Decode(f.path);
        ASSERT_GT(pcm.size(), size_t(kRate * 10));
        loudness.push_back(RmsDb(pcm, 0, pcm.size()));
        // No abrupt cut: the last 50 ms are near silence, the body is not.
        EXPECT_LT(RmsDb(pcm, pcm.size() - kRate / 20, pcm.size()), -55.0);
    }
    ASSERT_FALSE(loudness.empty());
    for (double l : loudness)
        EXPECT_NEAR(l, loudness[0], 2.0);
}

} // namespace
