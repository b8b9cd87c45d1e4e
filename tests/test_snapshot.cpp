// The world as a value: a copy is a snapshot from which the game plays on
// exactly as it did, and worlds share nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/Frame.h"
#include "game/World.h"
#include "recording/TraceRecorder.h"
#include "tools/trace/Trace.h"

namespace {

// A run of one world: its input, how far the input has been delivered, and
// each frame's trace digest.
struct Player {
    std::unique_ptr<World> world = std::make_unique<World>();
    std::vector<KeyEvent> events;
    size_t next = 0;
    TraceRecorder recorder{false};

    Player(bool secondEdition, bool busy) {
        world->SecondEdition = secondEdition;
        ResetGame(*world);
        std::string error;
        if (busy) {
            EXPECT_TRUE(LoadKeyEvents(VX_BUSY_INPUT, events, error)) << error;
        }
    }
    uint64_t Frame() {
        const long n = world->FrameCount + 1;
        DeliverKeyEvents(*world, events, next, n);
        recorder.BeginFrame(static_cast<int32_t>(n), world->StageTime);
        DrawFrame(*world, recorder, recorder);
        return recorder.Digest();
    }
    std::vector<uint64_t> Frames(int count) {
        std::vector<uint64_t> digests;
        for (int i = 0; i < count; ++i)
            digests.push_back(Frame());
        return digests;
    }
};

// From frame 2600 on, enemies burst into debris (the random draws), whips,
// rings and streams are in flight, and the ship moves and fires.
constexpr int Before = 700, After = 600;

TEST(Snapshot, RestoringACopyReplaysTheSameFrames) {
    for (bool second : {false, true}) {
        Player run(second, true);
        run.Frames(Before);
        const auto snapshot = std::make_unique<World>(*run.world);
        const size_t next = run.next;
        const std::vector<uint64_t> first = run.Frames(After);
        // The stretch draws random numbers and has debris in flight.
        EXPECT_NE(run.world->RandState, snapshot->RandState);

        *run.world = *snapshot;
        run.next = next;
        EXPECT_EQ(run.Frames(After), first) << (second ? "second edition" : "first edition");
    }
}

TEST(Snapshot, WorldsSideBySidePlayAsEachAlone) {
    constexpr int Frames = Before + After;
    // Each bursts enemies, the first by its shots, the second by its whips.
    const std::vector<uint64_t> aloneA = Player(false, true).Frames(Frames);
    const std::vector<uint64_t> aloneB = Player(true, false).Frames(Frames);
    Player a(false, true), b(true, false);
    std::vector<uint64_t> sideA, sideB;
    for (int i = 0; i < Frames; ++i) {
        sideA.push_back(a.Frame());
        sideB.push_back(b.Frame());
    }
    EXPECT_EQ(sideA, aloneA);
    EXPECT_EQ(sideB, aloneB);
}

} // namespace
