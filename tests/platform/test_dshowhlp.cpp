// The sound manager over a fake mixer.
#include <gtest/gtest.h>

#include "sound/DShowHLP.h"
#include "tests/platform/FakeMixer.h"

namespace {

// Plays sounds through the global sound manager on a fake mixer, whose channels show whether they
// play and how often they were started. The fixture opens the manager and loads two sounds; a test
// then plays one, ends its channel by hand and finds the record in this window's posted list. The
// test itself passes that record to OnGraphNotify, in place of a message queue. The table of
// sounds is global, so every test starts with Init and ends with Shutdown.
struct FakeWindow : NotifyWindow {
    std::vector<DShowHLP::Sound*> posted;
    void PostGraphNotify(DShowHLP::Sound* record) override { posted.push_back(record); }
};

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Listed with forward slashes although Load is given backslashes, so a load works only if
        // the path is converted on the way. SHOT.mp3 stays unloaded here for the duplicate-name
        // test.
        mixer.files = {"sound/bgm01.mp3", "sound/bgm02.mp3", "sound/SHOT.mp3"};
        ASSERT_TRUE(DShowHLP::Init(mixer));
        DShowHLP::Load("sound\\bgm01.mp3", "bgm001");
        DShowHLP::Load("sound\\bgm02.mp3", "bgm002");
    }
    void TearDown() override { DShowHLP::Shutdown(); }

    // at() throws for a name that is not loaded, where operator[] would quietly add an empty
    // record to the manager's table.
    DShowHLP::Sound& Record(const char* name) { return DShowHLP::Sounds.at(name); }
    FakeMixer::Channel& ChannelOf(const char* name) { return mixer.channels[Record(name).channel]; }

    FakeMixer mixer;
    FakeWindow window;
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
        DShowHLP::Load("sound\\SHOT.mp3", "bgm001", reason);
        FAIL() << "a second load of a name must fail";
    } catch (int code) {
        EXPECT_EQ(code, -1);
    }
    EXPECT_EQ(mixer.FileOf(Record("bgm001").chunk), "sound/bgm01.mp3");
    // The two live sounds are the fixture's. A third would be SHOT.mp3, left behind by the refused
    // load.
    EXPECT_EQ(mixer.live.size(), 2u) << "the rejected sound is freed";
}

TEST_F(SoundManagerTest, PlayRestartsOnlyItsOwnSound) {
    DShowHLP::Play("bgm001", false, nullptr);
    DShowHLP::Play("bgm002", false, nullptr);
    DShowHLP::Play("bgm001", false, nullptr);
    EXPECT_TRUE(ChannelOf("bgm001").playing);
    EXPECT_EQ(ChannelOf("bgm001").starts, 2);
    EXPECT_TRUE(ChannelOf("bgm002").playing) << "sounds overlap";
    EXPECT_EQ(ChannelOf("bgm002").starts, 1);
}

TEST_F(SoundManagerTest, UnknownNamesAreIgnored) {
    // Wrong case, a name cut short, an empty name and one never loaded: a lookup must match the
    // whole name exactly.
    for (const char* name : {"BGM001", "bgm00", "", "hit"})
        DShowHLP::Play(name, true, &window);
    for (auto& channel : mixer.channels)
        EXPECT_EQ(channel.starts, 0);
}

TEST_F(SoundManagerTest, ALoopIsPlayedAgainAtEachEndUntilPlayedOnce) {
    DShowHLP::Play("bgm001", true, &window);
    for (int end = 1; end <= 3; ++end) {
        // The end of a sound only posts its record; the restart happens in OnGraphNotify. The list
        // is emptied each round, so a size of 1 means one notice per end.
        mixer.End(Record("bgm001").channel);
        ASSERT_EQ(window.posted.size(), 1u);
        EXPECT_EQ(window.posted[0], &Record("bgm001"));
        DShowHLP::OnGraphNotify(window.posted[0]);
        window.posted.clear();
        EXPECT_TRUE(ChannelOf("bgm001").playing);
        EXPECT_EQ(ChannelOf("bgm001").starts, 1 + end);
    }

    // Played again while looping: the cut-off reports an end, which must not
    // start a second copy.
    DShowHLP::Play("bgm001", true, &window);
    for (DShowHLP::Sound* record : window.posted)
        DShowHLP::OnGraphNotify(record);
    // One start from the first Play, three from the ends and one from the second Play make 5. A
    // restart from the cut-off would make it 6.
    EXPECT_EQ(ChannelOf("bgm001").starts, 5);

    // Playing without a loop disarms the record: its next end posts nothing, and a late notice for
    // it starts nothing.
    DShowHLP::Play("bgm001", false, nullptr);
    window.posted.clear();
    mixer.End(Record("bgm001").channel);
    EXPECT_TRUE(window.posted.empty());
    DShowHLP::OnGraphNotify(&Record("bgm001")); // a notice already queued
    EXPECT_FALSE(ChannelOf("bgm001").playing);
}

TEST_F(SoundManagerTest, ALoopWithoutWindowPlaysOnce) {
    DShowHLP::Play("bgm002", true, nullptr);
    mixer.End(Record("bgm002").channel);
    EXPECT_TRUE(window.posted.empty());
    DShowHLP::OnGraphNotify(&Record("bgm002"));
    EXPECT_FALSE(ChannelOf("bgm002").playing);
}

TEST_F(SoundManagerTest, ForeignRecordsAreNeverTouched) {
    DShowHLP::Play("bgm001", true, &window);
    mixer.End(Record("bgm001").channel);

    DShowHLP::Sound stranger;
    // Copies the real record's chunk, channel and window, so that only its address tells it apart.
    // The channel has already ended, so a wrong restart would show as playing.
    stranger.chunk = Record("bgm001").chunk;
    stranger.channel = Record("bgm001").channel;
    stranger.events = &window;
    DShowHLP::OnGraphNotify(&stranger);
    DShowHLP::OnGraphNotify(nullptr);
    // An aligned address that is not null but holds no record. The manager has to look the pointer
    // up among its own records before reading through it.
    DShowHLP::OnGraphNotify(reinterpret_cast<DShowHLP::Sound*>(alignof(DShowHLP::Sound)));
    EXPECT_FALSE(ChannelOf("bgm001").playing);
}

TEST_F(SoundManagerTest, ShutdownStopsAndFreesEverything) {
    DShowHLP::Play("bgm001", true, &window);
    DShowHLP::Play("bgm002", false, nullptr);
    // Taken before Shutdown empties the table. Afterwards it dangles and may be used only as an
    // address to compare.
    DShowHLP::Sound* looping = &Record("bgm001");
    window.posted.clear();
    // TearDown calls Shutdown again, so a second call on a closed manager has to be harmless.
    DShowHLP::Shutdown();

    for (auto& channel : mixer.channels)
        EXPECT_FALSE(channel.playing);
    EXPECT_TRUE(window.posted.empty()) << "the halts of shutdown arm nothing";
    EXPECT_TRUE(mixer.live.empty());
    EXPECT_TRUE(DShowHLP::Sounds.empty());
    EXPECT_FALSE(mixer.open);
    DShowHLP::OnGraphNotify(looping); // queued before the close; now stale
    DShowHLP::Play("bgm001", false, nullptr);
}

TEST(SoundManagerNoDevice, InitAnswersFalseButSoundsStillLoad) {
    FakeMixer mixer;
    mixer.device = false;
    mixer.files = {"sound/SHOT.mp3"};
    EXPECT_FALSE(DShowHLP::Init(mixer));
    DShowHLP::Load("sound\\SHOT.mp3", "pow");
    // Without a device a missing file is still an error, so the false from Init does not hide bad
    // loads.
    EXPECT_THROW(DShowHLP::Load("sound\\Loc2.mp3", "loc"), int);
    DShowHLP::Shutdown();
}

} // namespace
