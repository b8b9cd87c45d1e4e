// The present's hold: frames reach the screen at the recent peak of the
// drawing time, whatever each one took.
#include <gtest/gtest.h>

#include "platform/PresentPacer.h"

namespace {

struct Step {
    double drawnMs, holdMs;
};

void Expect(const char* what, std::initializer_list<Step> steps) {
    PresentPacer pacer;
    int frame = 0;
    for (const Step& s : steps) {
        EXPECT_NEAR(pacer.Hold(s.drawnMs), s.holdMs, 1e-9) << what << ", frame " << frame;
        ++frame;
    }
}

TEST(PresentPacer, HoldsEachFrameToTheRecentPeak) {
    Expect("steady frames wait only the margin", {{10, 0}, {10, 1}, {10, 1}});
    // The heavy frame itself goes out at once; the light ones after it wait
    // for its time, sinking 0.1 ms a frame.
    Expect("a peak", {{10, 0}, {20, 0}, {10, 11}, {10, 10.9}, {10, 10.8}});
    Expect("a frame past the cap gives no hold after it",
           {{30, 0}, {10, PresentPacer::MaxDelayMs - 10}, {30, 0}, {20, 4}});
    Expect("a quicker frame never waits past the peak", {{15, 0}, {2, 14}, {16, 0}, {17, 0}});
}

TEST(PresentPacer, SinksBackToTheLightFrames) {
    PresentPacer pacer;
    pacer.Hold(24);
    double hold = 0;
    for (int i = 0; i < 200; ++i)
        hold = pacer.Hold(5);
    EXPECT_NEAR(hold, PresentPacer::MarginMs, 1e-9);
}

} // namespace
