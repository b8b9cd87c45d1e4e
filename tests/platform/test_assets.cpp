// Asset loading with fake loaders and message box: the order of the files,
// where a failure stops, and which message it shows.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "game/Assets.h"

namespace {

class FakeSource : public AssetSource {
public:
    std::set<std::string> missing;
    bool oddError = false; // a loader failing with something other than -1
    std::vector<std::string> tried, messages;

    void LoadImage(const std::string& file, ImageFrame& frame, std::string& reason) override {
        tried.push_back(file);
        Fail(file, reason);
        frame.width = 1;
    }
    void LoadSound(const std::string& file, const std::string& name, std::string& reason) override {
        tried.push_back(file + " as " + name);
        Fail(file, reason);
    }
    void ShowMessage(const char* caption, const char* text) override {
        messages.push_back(std::string(caption) + "|" + text);
    }

private:
    void Fail(const std::string& file, std::string& reason) {
        if (!missing.count(file))
            return;
        if (oddError)
            throw std::runtime_error("odd");
        reason = file == "sound\\Loc2.mp3" ? "Couldn't open sound/Loc2.mp3" : "No such file";
        throw -1;
    }
};

const std::vector<std::string> AllFiles = {
    "images\\back01.png",         "images\\jiki1.png",          "sound\\bgm01.mp3 as bgm001",
    "sound\\bgm02.mp3 as bgm002", "sound\\bgm03.mp3 as bgm003", "sound\\bom2.mp3 as hit",
    "sound\\SHOT.mp3 as pow",     "sound\\Loc2.mp3 as loc",
};
const std::string ImageMessage = "D2Dデモ|画像ファイルが開けません";
const std::string SoundMessage = "D2Dデモ|サウンドファイルが開けません";

TEST(LoadAssets, EveryFileInOrderAndNoMessage) {
    FakeSource source;
    std::string failure;
    EXPECT_TRUE(LoadAssets(source, failure));
    EXPECT_EQ(source.tried, AllFiles);
    EXPECT_TRUE(source.messages.empty());
    EXPECT_EQ(BackgroundFrame.width, 1);
    EXPECT_EQ(SpriteSheetFrame.width, 1);
    BackgroundFrame = {}, SpriteSheetFrame = {};
}

TEST(LoadAssets, TheFirstFailureStopsWithItsMessage) {
    struct Case {
        const char* missing;
        size_t tried; // files attempted, the failing one included
        const std::string& message;
        const char* file; // as named in the failure line
    };
    const Case cases[] = {
        {"images\\back01.png", 1, ImageMessage, "images/back01.png"},
        {"images\\jiki1.png", 2, ImageMessage, "images/jiki1.png"},
        {"sound\\bgm01.mp3", 3, SoundMessage, "sound/bgm01.mp3"},
        {"sound\\SHOT.mp3", 7, SoundMessage, "sound/SHOT.mp3"},
        {"sound\\Loc2.mp3", 8, SoundMessage, "sound/Loc2.mp3"},
    };
    for (bool oddError : {false, true}) {
        for (const Case& c : cases) {
            FakeSource source;
            source.missing = {c.missing};
            source.oddError = oddError;
            std::string failure;
            EXPECT_FALSE(LoadAssets(source, failure)) << c.missing;
            EXPECT_EQ(source.tried,
                      std::vector<std::string>(AllFiles.begin(), AllFiles.begin() + c.tried))
                << c.missing;
            EXPECT_EQ(source.messages, std::vector<std::string>{c.message}) << c.missing;
            if (oddError)
                EXPECT_EQ(failure, std::string(c.file) + ": cannot be loaded");
            else if (c.tried == AllFiles.size()) // its reason names the file already
                EXPECT_EQ(failure, "Couldn't open sound/Loc2.mp3");
            else
                EXPECT_EQ(failure, std::string(c.file) + ": No such file");
        }
    }
}

} // namespace
