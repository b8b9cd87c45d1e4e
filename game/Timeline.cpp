#include "game/Timeline.h"

#include "game/AssetTable.h"
#include "game/Sections.h"
#include "game/World.h"
#include "gfx/Draw.h"
#include "sound/SoundPlayer.h"

const std::string_view EndingTexts[EndingTextCount] = {
    "ヴォルタニクスネット\nのVORTANIX QTV-48が\n敵対抗勢力圏内突破！",
    "敵帝国軍戦闘機\nHOLLOW9SPIREを\n全滅した！\nGAME CLEAR\nOVER ALL",
    "企画・制作\nグラフィック・BGM\nプログラム\nTEALMOTH\nDUSK FERN",
};

namespace {

constexpr float StageLength = 14300;

struct MusicCue {
    float time;
    std::string_view sound;
};

// The clock only holds whole values, so the cues compare for equality.
constexpr MusicCue MusicCues[] = {
    {10, "bgm001"},   {2500, "bgm002"},  {5000, "bgm003"},
    {7500, "bgm001"}, {10000, "bgm002"}, {12500, "bgm003"},
};

constexpr int DistinctPieces() {
    int count = 0;
    for (size_t i = 0; i < std::size(MusicCues); ++i) {
        bool seen = false;
        for (size_t j = 0; j < i; ++j)
            seen = seen || MusicCues[j].sound == MusicCues[i].sound;
        count += !seen;
    }
    return count;
}
static_assert(DistinctPieces() == MusicPieces, "MusicAt holds one place a piece");

// Both ends shown: neighbouring windows overlap by one frame.
constexpr float EndingWindows[EndingTextCount][2] = {
    {13500, 13700}, {13700, 13900}, {13900, 14100}};

void DrawTitlePicture(RenderTarget& target) {
    target.DrawBitmap(BitmapId::Background, RectF{0, 0, 600, 768}, TitleSource);
}

} // namespace

void RunMusicCues(World& world, SoundPlayer& sound) {
    for (const MusicCue& cue : MusicCues)
        if (world.StageTime == cue.time)
            sound.Play(cue.sound);
}

int MusicAt(const World& world, MusicPlace (&out)[MusicPieces]) {
    int pieces = 0;
    auto start = [&](std::string_view sound, float framesAgo) {
        int k = 0;
        while (k < pieces && out[k].sound != sound)
            ++k;
        if (k == pieces)
            out[pieces++] = MusicPlace{sound, 0};
        out[k].framesIn = static_cast<uint32_t>(framesAgo);
    };
    // A piece not cued yet in this pass is where the pass before left it.
    const bool wrapped = world.FrameCount > world.StageTime;
    for (const MusicCue& cue : MusicCues)
        if (wrapped && cue.time >= world.StageTime)
            start(cue.sound, world.StageTime + StageLength - cue.time);
    for (const MusicCue& cue : MusicCues)
        if (cue.time < world.StageTime)
            start(cue.sound, world.StageTime - cue.time);
    return pieces;
}

// The texts, then the title picture's first chance over the stage's last frames.
void DrawEndingTexts(World& world, RenderTarget& target) {
    for (int k = 0; k < EndingTextCount; ++k) {
        if (world.StageTime < EndingWindows[k][0] || world.StageTime > EndingWindows[k][1])
            continue;
        target.SetTextAlignment(TextAlignment::Center); // stays set for later text
        target.SetColor(MakeColorF(0xFFFF00, 1.0f));
        target.DrawText(EndingTexts[k], RectF{0, 280, 600, 300});
    }
    if (world.StageTime >= 14100 && world.StageTime <= StageLength)
        DrawTitlePicture(target);
}

// The wrap resets the clock alone; every table carries over into the next pass.
void AdvanceStageTime(World& world, RenderTarget& target) {
    world.StageTime += 1;
    if (world.StageTime >= 0 && world.StageTime <= 100)
        DrawTitlePicture(target);
    if (world.StageTime >= StageLength)
        world.StageTime = 0;
}
