/*
 * Checks how DrawGlowLine breaks one line into three strokes over the same two points, wide and
 * faint first, narrow and opaque last, and how MakeColorF splits a packed colour into channels.
 */
#include <gtest/gtest.h>

#include "tests/Doubles.h"

namespace {

struct GlowCase {
    uint32_t rgb;
    float r, g, b; // the opaque colour
};

TEST(GlowLine, ThreeRoundCappedStrokesWidestFirst) {
    const GlowCase cases[] = {
        {0x00FF00, 0, 1, 0},
        {0x202040, 32 / 255.f, 32 / 255.f, 64 / 255.f},
        {0x0FFF00, 15 / 255.f, 1, 0},
    };
    for (const GlowCase& c : cases) {
        CallLog log(true);
        const PointF from{10, 20}, to{30, -40};
        DrawGlowLine(log, c.rgb, from, to);
        ASSERT_EQ(log.calls.size(), 3u);
        // Only the widest stroke is brightened: for 0x202040 its red is 5 * 32 / 255 = 0.627,
        // while the other two keep 0.125.
        const float widths[] = {8, 4, 2}, alphas[] = {0.5f, 0.7f, 1.0f}, gain[] = {5, 1, 1};
        for (int i = 0; i < 3; ++i) {
            const DrawCall& s = log.calls[i];
            EXPECT_EQ(s.kind, DrawCall::Line);
            EXPECT_EQ(s.width, widths[i]);
            EXPECT_EQ(s.color.a, alphas[i]);
            EXPECT_FLOAT_EQ(s.color.r, gain[i] * c.r);
            EXPECT_FLOAT_EQ(s.color.g, gain[i] * c.g);
            EXPECT_FLOAT_EQ(s.color.b, gain[i] * c.b);
            EXPECT_EQ(s.a.x, from.x);
            EXPECT_EQ(s.b.y, to.y);
        }
        // The brush is left at the plain opaque colour of the last stroke, not at the halo's.
        EXPECT_FLOAT_EQ(log.brush.r, c.r);
        EXPECT_EQ(log.brush.a, 1.0f);
    }
}

TEST(GlowLine, DarkHaloIsPassedOnUnclamped) {
    CallLog log(true);
    DrawGlowLine(log, 0x202040, PointF{0, 0}, PointF{1, 1});
    const ColorF halo = log.calls[0].color;
    EXPECT_NEAR(halo.r, 0.627, 0.001);
    EXPECT_NEAR(halo.g, 0.627, 0.001);
    EXPECT_NEAR(halo.b, 1.255, 0.001); // the renderer clamps it, not the helper
    EXPECT_EQ(halo.a, 0.5f);
}

TEST(ColorRule, ChannelsAreDividedBy255) {
    // The bytes are red, green, blue from the top: F0 is 240, 0F is 15, FF is 255.
    const ColorF c = MakeColorF(0xF00FFF, 0.25f);
    EXPECT_EQ(c.r, 240 / 255.f);
    EXPECT_EQ(c.g, 15 / 255.f);
    EXPECT_EQ(c.b, 1.0f);
    EXPECT_EQ(c.a, 0.25f);
}

} // namespace
