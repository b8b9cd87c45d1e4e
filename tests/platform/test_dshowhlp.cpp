// The sound manager over a fake mixer.
#include <gtest/gtest.h>

#include "sound/DShowHLP.h"
#include "tests/platform/FakeMixer.h"

namespace {

// Each test starts with two sounds loaded. The third file, SHOT.mp3, is known to the mixer but not
// loaded, so a test can offer a file that exists under a name already taken.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake lists its files with forward slashes while the loads below pass backslashes, so
        // SetUp succeeds only if the separators are converted on the way.
        mixer.files = {"sound/bgm01.mp3", "sound/bgm02.mp3", "sound/SHOT.mp3"};
        ASSERT_TRUE(DShowHLP::Init(mixer));
        DShowHLP::Load("sound\\bgm01.mp3", "bgm001");
        DShowHLP::Load("sound\\bgm02.mp3", "bgm002");
    }
    // This also runs after the test that shuts down by itself, so a second Shutdown in a row has
    // to be harmless.
    void TearDown() override { DShowHLP::Shutdown(); }

    DShowHLP::Sound& Record(const char* name) { return DShowHLP::Sounds.at(name); }
    FakeMixer::Channel& ChannelOf(const char* name) { return mixer.channels[Record(name).channel]; }

    FakeMixer mixer;
};

TEST_F(SoundManagerTest, EachSoundHasItsOwnChannelAndLoadingMakesNoSound) {
    EXPECT_NE(Record("bgm001").channel, Record("bgm002").channel);
    EXPECT_GE(mixer.channels.size(), DShowHLP::Sounds.size());
    for (auto& channel : mixer.channels)
        EXPECT_FALSE(channel.playing);
}

TEST_F(SoundManagerTest, FailedLoadsThrowAndKeepTheTable) {
    std::string reason;
    EXPECT_THROW(DShowHLP::Load("sound\\bom2.mp3", "hit", reason), int);
    EXPECT_EQ(reason, "no such file");
    EXPECT_FALSE(DShowHLP::Sounds.count("hit"));

    try {
        // The file exists, so only the taken name can cause the refusal. The two sounds still live
        // afterwards are those of SetUp.
        DShowHLP::Load("sound\\SHOT.mp3", "bgm001", reason);
        FAIL() << "a second load of a name must fail";
    } catch (int code) {
        EXPECT_EQ(code, -1);
    }
    EXPECT_EQ(mixer.FileOf(Record("bgm001").chunk), "sound/bgm01.mp3");
    EXPECT_EQ(mixer.live.size(), 2u) << "the rejected sound is freed";
}

TEST_F(SoundManagerTest, PlayRestartsOnlyItsOwnSound) {
    DShowHLP::Play("bgm001");
    DShowHLP::Play("bgm002");
    DShowHLP::Play("bgm001");
    EXPECT_TRUE(ChannelOf("bgm001").playing);
    EXPECT_EQ(ChannelOf("bgm001").starts, 2);
    EXPECT_TRUE(ChannelOf("bgm002").playing) << "sounds overlap";
    EXPECT_EQ(ChannelOf("bgm002").starts, 1);
}

TEST_F(SoundManagerTest, UnknownNamesAreIgnored) {
    // Lookup is by the exact name: these differ by case, by a missing last digit, by being empty,
    // or by never having been loaded.
    for (const char* name : {"BGM001", "bgm00", "", "hit"})
        DShowHLP::Play(name);
    for (auto& channel : mixer.channels)
        EXPECT_EQ(channel.starts, 0);
}

TEST_F(SoundManagerTest, ShutdownStopsAndFreesEverything) {
    DShowHLP::Play("bgm001");
    DShowHLP::Play("bgm002");
    DShowHLP::Shutdown();

    for (auto& channel : mixer.channels)
        EXPECT_FALSE(channel.playing);
    EXPECT_TRUE(mixer.live.empty());
    EXPECT_TRUE(DShowHLP::Sounds.empty());
    EXPECT_FALSE(mixer.open);
    DShowHLP::Play("bgm001"); // after shutdown: nothing to play
}

TEST(SoundManagerNoDevice, InitAnswersFalseButSoundsStillLoad) {
    FakeMixer mixer;
    mixer.device = false;
    mixer.files = {"sound/SHOT.mp3"};
    EXPECT_FALSE(DShowHLP::Init(mixer));
    DShowHLP::Load("sound\\SHOT.mp3", "pow");
    // A missing file still throws without a device, so the silent case does not hide a wrong path.
    EXPECT_THROW(DShowHLP::Load("sound\\Loc2.mp3", "loc"), int);
    DShowHLP::Shutdown();
}

} // namespace
