// A replay's controls, headless: after every seek, step and speed the frame
// drawn is, digest for digest, the one stgame_trace computes for its number,
// and the copies of the world stay within their bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "app/Replay.h"
#include "game/Frame.h"
#include "game/World.h"
#include "recording/TraceRecorder.h"
#include "tools/trace/Trace.h"

namespace {

const std::string BusyInput =
    (std::filesystem::path(__FILE__).parent_path().parent_path() / "inputs/busy.txt").string();

// Past the stage's wrap at 14300, so that seeks cross it.
constexpr long RunFrames = 15000;

// frame -> digest, as stgame_trace prints them.
std::map<long, std::string> TraceDigests(const std::vector<KeyEvent>& events) {
    TraceOptions options;
    options.frames = RunFrames;
    std::FILE* out = std::tmpfile();
    RunTrace(options, events, out);
    std::rewind(out);
    std::map<long, std::string> digests;
    long frame = 0;
    char hash[17];
    while (std::fscanf(out, "%ld %16s", &frame, hash) == 2)
        digests[frame] = hash;
    std::fclose(out);
    return digests;
}

class ReplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(LoadKeyEvents(BusyInput, events, error)) << error;
        digests = TraceDigests(events);
        ASSERT_EQ(digests.size(), static_cast<size_t>(RunFrames));
    }
    ReplayRun Start(long startAt = 1, long frames = RunFrames) {
        ZeroWorld(*world);
        ResetGame(*world);
        return ReplayRun(*world, Recording{events, frames, startAt});
    }
    // One paint of the frame clock: what the window would draw, if anything,
    // as its digest.
    std::string Paint(ReplayRun& replay) {
        if (!replay.BeforePaint(INT64_MAX))
            return "";
        const long frame = replay.Shown() + 1;
        TraceRecorder recorder(false);
        recorder.BeginFrame(static_cast<int32_t>(frame), world->StageTime);
        replay.BeforeFrame(frame);
        DrawFrame(*world, recorder, recorder);
        replay.AfterFrame(frame);
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx",
                      static_cast<unsigned long long>(recorder.Digest()));
        return hash;
    }
    // A control, then the paint that shows its frame: that frame's trace digest.
    void Expect(ReplayRun& replay, ReplayKey key, long shown) {
        replay.OnControl(key, ReplaySpeed::Normal);
        const std::string drawn = Paint(replay);
        EXPECT_EQ(replay.Shown(), shown);
        EXPECT_EQ(drawn, digests[shown]) << "frame " << shown;
    }

    std::unique_ptr<World> world = std::make_unique<World>();
    static inline std::vector<KeyEvent> events;
    static inline std::map<long, std::string> digests;
};

TEST_F(ReplayTest, EverySeekShowsTheTracedFrame) {
    ReplayRun replay = Start();
    replay.Begin();
    for (long frame = 1; frame <= 400; ++frame)
        ASSERT_EQ(Paint(replay), digests[frame]) << frame;
    replay.TogglePause();
    EXPECT_EQ(Paint(replay), ""); // paused: the picture stays
    struct Step {
        ReplayKey key;
        long shown;
    } steps[] = {
        {ReplayKey::Back, 400 - 303},    // back, from copies kept as it played
        {ReplayKey::Step, 98},           // one frame while paused
        {ReplayKey::Back, 1},            // clamped at the start
        {ReplayKey::Back, 1},            // and again, at the start already
        {ReplayKey::Forward, 304},       // forward over frames already run
        {ReplayKey::End, RunFrames},     // forward over frames never run, past the wrap
        {ReplayKey::Forward, RunFrames}, // clamped at the end
        {ReplayKey::Back, RunFrames - 303},
        {ReplayKey::Back, RunFrames - 606},
        {ReplayKey::Back, RunFrames - 909},    // 14394 to 14091: back across the wrap
        {ReplayKey::Forward, RunFrames - 606}, // and forward across it
        {ReplayKey::Step, RunFrames - 605},
        {ReplayKey::Start, 1},
        {ReplayKey::Forward, 304},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "to " << step.shown);
        Expect(replay, step.key, step.shown);
    }
    // The end waits for a viewer who took over, paused.
    replay.OnControl(ReplayKey::End, ReplaySpeed::Normal);
    Paint(replay);
    replay.TogglePause();
    EXPECT_EQ(Paint(replay), "");
    EXPECT_TRUE(replay.Paused());
    EXPECT_FALSE(replay.Finished());
    // A run of 15000 frames made more copies than are kept: thinned.
    EXPECT_LE(replay.Copies(), ReplayRun::MaxCopies);
    EXPECT_GT(replay.Spacing(), ReplayRun::FirstSpacing);
    EXPECT_EQ(replay.CopyBytes(), replay.Copies() * WorldCopy::Bytes());
    std::printf(
        "copies of the world: %zu of %zu bytes (%.1f MiB), every %ld frames; bound %.1f MiB\n",
        replay.Copies(), WorldCopy::Bytes(), replay.CopyBytes() / 1048576.0, replay.Spacing(),
        (ReplayRun::MaxCopies + 1) * WorldCopy::Bytes() / 1048576.0);
}

TEST_F(ReplayTest, SpeedsSkipFramesUnseenAndShowTracedOnes) {
    ReplayRun replay = Start(14200);
    replay.Begin();
    EXPECT_EQ(Paint(replay), digests[14200]); // a run begun with --start-at
    struct Case {
        ReplaySpeed speed;
        long frames; // frames on from one drawn frame to the next
        int paints;  // paints per drawn frame
    } cases[] = {
        {ReplaySpeed::Double, 2, 1},
        {ReplaySpeed::Quadruple, 4, 1},
        {ReplaySpeed::Half, 1, 2},
        {ReplaySpeed::Normal, 1, 1},
    };
    for (const Case& c : cases) {
        replay.OnControl(ReplayKey::Speed, c.speed);
        SCOPED_TRACE(testing::Message() << "speed " << static_cast<int>(c.speed));
        for (int n = 0; n < 3; ++n) {
            const long from = replay.Shown();
            std::string drawn;
            for (int p = 0; p < c.paints && drawn.empty(); ++p)
                drawn = Paint(replay);
            EXPECT_EQ(replay.Shown(), from + c.frames);
            EXPECT_EQ(drawn, digests[replay.Shown()]);
        }
        EXPECT_EQ(replay.Audible(), c.speed == ReplaySpeed::Normal);
    }
    replay.OnControl(ReplayKey::Speed, ReplaySpeed::Fastest);
    EXPECT_EQ(Paint(replay), digests[RunFrames]); // unbounded time: straight to the end
    // The start is where the recording began, not frame 1.
    Expect(replay, ReplayKey::Start, 14200);
    Expect(replay, ReplayKey::Back, 14200);
}

// Untouched, a replay ends after its last frame, as it always did.
TEST_F(ReplayTest, WithoutControlsTheReplayEndsAtItsLastFrame) {
    ReplayRun replay = Start(1, 3);
    replay.Begin();
    for (long frame = 1; frame <= 3; ++frame) {
        EXPECT_FALSE(replay.Finished());
        EXPECT_EQ(Paint(replay), digests[frame]);
    }
    EXPECT_TRUE(replay.Finished());
}

// The sound stops at each seek and speed change and while stepping; the music
// comes back at the first frame heard after, and only then.
TEST_F(ReplayTest, MusicResumesAtTheFirstFrameHeardAfterASeek) {
    struct Audio final : ReplayAudio {
        std::vector<long> resumedBefore; // the frame about to be drawn at each resume
        int stops = 0;
        void SetPaused(bool) override {}
        void StopAll() override { ++stops; }
        void ResumeMusic(const World& world) override {
            resumedBefore.push_back(world.FrameCount + 1);
        }
    } audio;
    ReplayRun replay = Start(3000);
    replay.SetAudio(&audio);
    replay.Begin();
    Paint(replay);
    EXPECT_EQ(audio.resumedBefore, std::vector<long>{3000}) << "a run begun mid-stage";
    const struct {
        ReplayKey key;
        ReplaySpeed speed;
        std::vector<long> resumedBefore; // by the paints that follow the key
    } cases[] = {
        {ReplayKey::Forward, ReplaySpeed::Normal, {3303}},
        {ReplayKey::Speed, ReplaySpeed::Double, {}},
        {ReplayKey::Speed, ReplaySpeed::Normal, {3312}},
        {ReplayKey::Pause, ReplaySpeed::Normal, {}},
        {ReplayKey::Step, ReplaySpeed::Normal, {}},
        {ReplayKey::Back, ReplaySpeed::Normal, {}}, // paused still: lands on 3012
        {ReplayKey::Pause, ReplaySpeed::Normal, {3013}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(c.key));
        audio.resumedBefore.clear();
        replay.OnControl(c.key, c.speed);
        for (int paint = 0; paint < 3; ++paint)
            Paint(replay);
        EXPECT_EQ(audio.resumedBefore, c.resumedBefore);
    }
    EXPECT_EQ(audio.stops, 4); // the seeks and the speed changes
}

} // namespace
