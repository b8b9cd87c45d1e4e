#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Explosions.h"
#include "tests/WorldFixture.h"

namespace {

// Names every draw and sound by the section that makes it, and keeps one name
// per run of the same section.
class SectionLog : public RenderTarget, public SoundPlayer {
public:
    std::vector<std::string> sections;

    void SetColor(const ColorF&) override {}
    void DrawLine(const PointF&, const PointF&, float) override {}
    void SetTextAlignment(TextAlignment) override {}
    void DrawText(std::string_view, const RectF&) override { Add("text"); }
    void FillEllipse(const PointF&, float, float) override { Add("explosion"); }
    void Play(std::string_view name) override { Add("sound " + std::string(name)); }
    void DrawBitmap(BitmapId bitmap, const RectF&, const RectF& src) override {
        if (bitmap == BitmapId::Background)
            return Add(src.left == 600 ? "title" : "background");
        if (src.left == 1200)
            return Add(src.top == 300 ? "panel" : "sight");
        if (src.left == 0 && src.top == 0)
            return Add("ship");
        if (src.left == 110 && src.top == 30)
            return Add("option");
        if (src.left == 200)
            return Add("reticle");
        if (src.top == 84 || (src.left == 110 && src.top == 0))
            return Add("debris");
        Add("enemy");
    }
    void GlowLine(uint32_t rgb, const PointF& a, const PointF& b) override {
        switch (rgb) {
            case 0x0FFF00:
                return Add("shot");
            case 0x00AA00:
                return Add("green whip");
            case 0x000AFF:
                return Add("enemy whip");
            case 0x00FF00:
                return Add("lock line");
            case 0x0FFFFF:
                return Add("volley");
        }
        if (b.x == a.x + 1 && b.y == a.y + 1)
            return Add(rgb == 0xFFF000 || rgb == 0x00FFFF ? "twin" : "ring");
        if (a.x == b.x)
            return Add("volley");
        Add(rgb == 0xF000FF ? "fan A" : "fan B");
    }

private:
    void Add(const std::string& name) {
        if (sections.empty() || sections.back() != name)
            sections.push_back(name);
    }
};

// One frame with every section at work: two enemies firing all five weapon
// families and locked by the sight, a shot, a debris particle, an ending text,
// the title picture and an explosion. The trace is the contract, so the order
// of the sections is checked whole.
TEST_F(WorldTest, EverySectionDrawsInFrameOrder) {
    for (bool second : {false, true}) {
        StartGame(second);
        Place(10, 300, 170);     // rings, streams, volley, downward fan
        Place(20, 450, 380);     // its whip, upward fan
        world.StageTime = 14098; // the last phase: both fall 6 a frame and stay in their bands
        SectionLog log;
        for (int frame = 0; frame < 3; ++frame) { // the whips pay out their first lines
            if (frame == 2) {
                log.sections.clear();
                world.PlayerShots[0] = ShotSlot{1, 550, 650};
                world.Debris[30][0] = DebrisParticle{100, 300, 0, 0, 1, 0};
                ForgetParked(world);
                SpawnExplosion(world, 550, 100);
            }
            DrawFrame(world, log, log);
        }
        std::vector<std::string> expected = {"background", "shot", "option", "ship"};
        if (!second)
            expected.push_back("green whip");
        expected.insert(expected.end(), {"enemy whip", "ring", "twin", "volley", "fan A", "fan B",
                                         "enemy", "debris"});
        for (int lock = 0; lock < 2; ++lock) {
            expected.insert(expected.end(), {"panel", "reticle"});
            if (!second)
                expected.push_back("lock line");
            expected.push_back("sound loc");
        }
        if (second)
            expected.push_back("green whip");
        expected.insert(expected.end(), {"sight", "text", "title", "explosion"});
        EXPECT_EQ(log.sections, expected) << (second ? "second edition" : "first edition");
    }
}

} // namespace
