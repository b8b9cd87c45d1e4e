// The shipped sounds of the asset table, decoded with SDL2_mixer's Mix_LoadWAV as the game
// loads them (run with SDL_AUDIODRIVER=dummy).
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
        // Music: over by the next cue, 2500 frames of 33 ms later.
        {"bgm001", 70, 82},
        {"bgm002", 70, 82},
        {"bgm003", 70, 82},
        // Several hits may start within a frame of each other.
        {"hit", 0.2, 1.0},
        {"pow", 0.05, 1.0},
        {"loc", 0.05, 1.0},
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
        EXPECT_GT(RmsDb(pcm, 0, pcm.size()), -40.0) << "nearly silent";
    }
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
        // That first frame carries the info tag with the encoder delay and padding,
        // which the decoder uses to drop the silence the encoder added.
        const std::string frame(head.begin(), head.begin() + 200);
        EXPECT_NE(frame.find("Info"), std::string::npos);
        EXPECT_NE(frame.find("LAME"), std::string::npos);
    }
}

TEST_F(Sounds, LockToneSoundsFromItsFirstMilliseconds) {
    // It restarts every frame, so only its first ~33 ms is ever heard; an
    // encoder delay left in by the decoder would be silence here.
    const std::vector<float> pcm = Decode(SoundFile("loc"));
    ASSERT_GT(pcm.size(), size_t(kRate / 10));
    EXPECT_GT(RmsDb(pcm, 0, kRate * 30 / 1000), -20.0);
    EXPECT_GT(RmsDb(pcm, kRate * 2 / 1000, kRate * 8 / 1000), -26.0);
    // A soft attack: the very first samples are much quieter than the body.
    EXPECT_LT(RmsDb(pcm, 0, kRate / 2000), RmsDb(pcm, kRate * 10 / 1000, kRate * 20 / 1000) - 12.0);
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
