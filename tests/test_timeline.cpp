/*
 * Checks what hangs on the stage clock: music cues, ending texts, the title picture and the wrap
 * from 14299 to 0. Cues and texts read the clock before AdvanceStageTime steps it, so a frame acts
 * on the value it found at its start. Some tests set the clock and run only the last sections,
 * while others play whole frames to show that the rest of the world carries on across the wrap.
 * The last one compares MusicAt with a record kept from the sounds themselves.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/AssetTable.h"
#include "game/Sections.h"
#include "game/Timeline.h"
#include "tests/WorldFixture.h"

namespace {

// Matches source and target rectangles as well as the bitmap, because the background bitmap alone
// does not identify the title.
bool IsTitle(const DrawCall& c) {
    return c.kind == DrawCall::Bitmap && c.bitmap == BitmapId::Background && c.src == TitleSource &&
           c.dst == RectF{0, 0, 600, 768};
}

// The last section of a frame, alone, for the clock value it sees.
void EndOfFrame(World& world, CallLog& log) {
    // The advance has to stay last, or the cues and texts would see the next frame's value.
    RunMusicCues(world, log);
    DrawEndingTexts(world, log);
    AdvanceStageTime(world, log);
}

TEST_F(WorldTest, EveryCueOncePerStage) {
    std::map<int, std::string> heard;
    for (int pass = 0; pass < 2; ++pass)
        for (int t = 0; t < 14300; ++t) {
            // At the start of the second pass this also proves that the clock wrapped to 0 after
            // 14299.
            ASSERT_EQ(world.StageTime, t);
            log.Clear();
            RunMusicCues(world, log);
            AdvanceStageTime(world, log);
            for (const std::string& name : log.sounds)
                EXPECT_TRUE(heard.emplace(pass * 100000 + t, name).second);
        }
    const std::map<int, std::string> expected = {
        {10, "bgm001"},     {2500, "bgm002"},   {5000, "bgm003"},   {7500, "bgm001"},
        {10000, "bgm002"},  {12500, "bgm003"},  {100010, "bgm001"}, {102500, "bgm002"},
        {105000, "bgm003"}, {107500, "bgm001"}, {110000, "bgm002"}, {112500, "bgm003"}};
    EXPECT_EQ(heard, expected);
}

TEST_F(WorldTest, FirstMusicInTheEleventhFrame) {
    // The clock starts at 0, so frame 11 is the first to see 10, the time of the first cue.
    for (int f = 1; f <= 10; ++f)
        Frame();
    EXPECT_TRUE(log.sounds.empty());
    log.Clear();
    Frame();
    ASSERT_EQ(log.sounds.size(), 1u);
    EXPECT_EQ(log.sounds[0], "bgm001");
}

TEST_F(WorldTest, EndingTextsAndTitlePictureByTheClockTheFrameSees) {
    // Neighbouring texts share their boundary value: at 13700 both 1 and 2 are drawn, at 13701
    // only 2. The title shows up to 99 and again from 14100, where it meets the last frame of text
    // 3.
    struct Case {
        float seen;
        std::vector<int> texts; // 1, 2, 3 in drawing order
        int titles;
        float after;
    } cases[] = {
        {0, {}, 1, 1},          {99, {}, 1, 100},          {100, {}, 0, 101},
        {13499, {}, 0, 13500},  {13500, {1}, 0, 13501},    {13700, {1, 2}, 0, 13701},
        {13701, {2}, 0, 13702}, {13900, {2, 3}, 0, 13901}, {14099, {3}, 0, 14100},
        {14100, {3}, 1, 14101}, {14101, {}, 1, 14102},     {14299, {}, 1, 0},
    };
    for (const Case& c : cases) {
        world.StageTime = c.seen;
        log.Clear();
        EndOfFrame(world, log);
        std::vector<int> texts;
        int titles = 0;
        // Follows whether the latest call was the title. At 14100, where both appear, the title
        // must come after the text.
        bool titleLast = true;
        for (const DrawCall& call : log.calls) {
            if (call.kind == DrawCall::Text) {
                for (int k = 0; k < EndingTextCount; ++k)
                    if (call.text == EndingTexts[k])
                        texts.push_back(k + 1);
                EXPECT_EQ(call.alignment, TextAlignment::Center);
                EXPECT_EQ(call.color.r, 1.0f);
                EXPECT_EQ(call.color.g, 1.0f);
                EXPECT_EQ(call.color.b, 0.0f);
                EXPECT_EQ(call.color.a, 1.0f);
                EXPECT_EQ(call.dst.top, 280);
                EXPECT_EQ(call.dst.right, 600);
                EXPECT_EQ(call.dst.bottom, 300);
                titleLast = false;
            } else {
                EXPECT_TRUE(IsTitle(call));
                titles += 1;
                titleLast = true;
            }
        }
        EXPECT_EQ(texts, c.texts) << "seen " << c.seen;
        EXPECT_EQ(titles, c.titles) << "seen " << c.seen;
        EXPECT_TRUE(titleLast || c.titles == 0) << "seen " << c.seen;
        EXPECT_EQ(world.StageTime, c.after) << "seen " << c.seen;
    }
}

TEST_F(WorldTest, SecondEndingTextIsDrawnExactly) {
    // 13800 lies between the shared boundaries, so text 2 is drawn alone.
    world.StageTime = 13800;
    DrawEndingTexts(world, log);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].text,
              "敵帝国軍戦闘機\nHOLLOW9SPIREを\n全滅した！\nGAME CLEAR\nOVER ALL");
    EXPECT_EQ(log.calls[0].dst.left, 0);
}

TEST_F(WorldTest, WrapResetsTheClockAloneAndTheTitleShowsOnBothSides) {
    for (int f = 0; f < 3; ++f)
        Frame();
    DeliverKey(world, VkSpace, KeyAction::Down);
    // The key pressed above fires a shot in the very frame that wraps the clock, which gives
    // something in flight to follow across it.
    world.StageTime = 14299;
    log.Clear();
    Frame();
    EXPECT_EQ(world.StageTime, 0);
    int titles = 0;
    for (const DrawCall& c : log.calls)
        titles += IsTitle(c);
    EXPECT_EQ(titles, 1);
    const float shotY = world.PlayerShots[0].y;
    const uint32_t whipAge = world.OptionWhips[0].age;
    log.Clear();
    Frame(); // sees 0
    titles = 0;
    for (const DrawCall& c : log.calls)
        titles += IsTitle(c);
    EXPECT_EQ(titles, 1);
    EXPECT_TRUE(IsTitle(log.Of(DrawCall::Bitmap).back()));
    EXPECT_EQ(world.PlayerShots[0].state, 1);
    // One ordinary step of 16, and one more frame of whip age below: the wrap neither clears nor
    // restarts them.
    EXPECT_EQ(world.PlayerShots[0].y, shotY - 16);
    EXPECT_EQ(world.OptionWhips[0].age, whipAge + 1);
    EXPECT_EQ(world.StageTime, 1);
}

// Before every frame of two passes and a half, where each piece would be is
// what the cues of the frames run so far make it.
TEST_F(WorldTest, MusicAtIsWhereTheCuesPlayedEachPiece) {
    std::map<std::string, long> cued; // piece -> the frame it last started in
    for (long frame = 1; frame <= 14300 * 2 + 7000; ++frame) {
        MusicPlace pieces[MusicPieces];
        const int count = MusicAt(world, pieces);
        // Keyed by name, so the order in which MusicAt lists the pieces does not matter.
        std::map<std::string, long> told;
        for (int k = 0; k < count; ++k)
            told[std::string(pieces[k].sound)] = pieces[k].framesIn;
        std::map<std::string, long> expected;
        for (const auto& [sound, at] : cued)
            expected[sound] = frame - at;
        ASSERT_EQ(told, expected) << "before frame " << frame;
        log.Clear();
        Frame();
        for (const std::string& sound : log.sounds)
            if (sound.rfind("bgm", 0) == 0)
                cued[sound] = frame;
    }
}

} // namespace
