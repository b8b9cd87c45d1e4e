#include "game/Timeline.h"

#include "game/Sections.h"
#include "game/World.h"
#include "gfx/Draw.h"
#include "sound/SoundPlayer.h"

const std::string_view EndingTexts[EndingTextCount] = {
    "ヴォルタニクスネット\nのVORTANIX QTV-48が\n敵対抗勢力圏内突破！",
    "敵帝国軍戦闘機\nHOLLOW9SPIREを\n全滅した！\nGAME CLEAR\nOVER ALL",
    "企画・制作\nグラフィック・BGM\nプログラム\nTEALMOTH\nDUSK FERN",
};

void RunMusicCues(SoundPlayer&) {}

void DrawEndingTexts(RenderTarget&) {}

void AdvanceStageTime(RenderTarget&) {
    StageTime += 1;
    if (StageTime >= 14300)
        StageTime = 0;
}
