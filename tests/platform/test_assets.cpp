// Asset loading with fake loaders and message box: the order of the files,
// where a failure stops, and which message it shows.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

#include "game/AssetTable.h"
#include "game/Assets.h"

namespace {

// Runs LoadAssets against a source that opens no files and checks what it asked for and said.
// FakeSource logs each attempt before it may throw, so a failing file still counts as tried, and
// it gives pictures the expected size unless a test sets another. The tests compare those logs
// with the order of AssetFiles, then look at the failure text and the message box. LoadAssets
// fills the global BackgroundFrame and SpriteSheetFrame.
class FakeSource : public AssetSource {
public:
    std::set<std::string> missing;
    bool oddError = false; // a loader failing with something other than -1
    std::map<std::string, std::pair<int, int>> sizes; // pictures not of the shipped size
    std::vector<std::string> tried, messages;
    // Kept apart from messages because only a shared list shows whether the line came before the
    // box.
    std::vector<std::string> told; // failure lines and messages, in the order they came

    void LoadImage(const std::string& file, ImageFrame& frame, std::string& reason) override {
        tried.push_back(file);
        Fail(file, reason);
        const bool back = file == BackgroundFile.path;
        auto [w, h] = sizes.count(file) ? sizes[file]
                                        : std::pair{back ? BackgroundWidth : SpriteSheetWidth,
                                                    back ? BackgroundHeight : SpriteSheetHeight};
        frame.width = w, frame.height = h;
    }
    void LoadSound(const std::string& file, const std::string& name, std::string& reason) override {
        tried.push_back(file + " as " + name);
        Fail(file, reason);
    }
    void ReportFailure(const std::string& failure) override { told.push_back("line " + failure); }
    void ShowMessage(const char* caption, const char* text) override {
        messages.push_back(std::string(caption) + "|" + text);
        told.push_back("box");
    }

private:
    // Returns quietly for a file that is not in missing; otherwise it throws. With oddError the
    // reason stays unset, so LoadAssets has to word the failure itself.
    void Fail(const std::string& file, std::string& reason) {
        if (!missing.count(file))
            return;
        if (oddError)
            throw std::runtime_error("odd");
        // Loc2 gets a reason that already holds its path, to check that the path is not put in
        // front a second time.
        reason = file == "sound/Loc2.mp3" ? "Couldn't open sound/Loc2.mp3" : "No such file";
        throw -1;
    }
};

// The table's order: the pictures, then each sound under its name.
const std::vector<std::string> AllFiles = [] {
    std::vector<std::string> files;
    for (const AssetFile& f : AssetFiles)
        files.push_back(f.kind == AssetKind::Picture ? f.path
                                                     : f.path + std::string(" as ") + f.name);
    return files;
}();
const std::string ImageMessage = "D2Dデモ|画像ファイルが開けません";
const std::string SoundMessage = "D2Dデモ|サウンドファイルが開けません";

TEST(LoadAssets, EveryFileInOrderAndNoMessage) {
    FakeSource source;
    std::string failure;
    EXPECT_TRUE(LoadAssets(source, failure));
    EXPECT_EQ(source.tried, AllFiles);
    EXPECT_TRUE(source.messages.empty());
    EXPECT_EQ(BackgroundFrame.width, 1800);
    EXPECT_EQ(SpriteSheetFrame.width, 1600);
    // The frames are globals, so they are emptied here to keep this test's sizes out of later
    // tests.
    BackgroundFrame = {}, SpriteSheetFrame = {};
}

TEST(LoadAssets, TheFirstFailureStopsWithItsMessage) {
    struct Case {
        const char* missing; // also as named in the failure line
        // For sound/bgm01.mp3 this is 3: two pictures, then the first sound.
        size_t tried;        // files attempted, the failing one included
        const std::string& message;
    };
    const Case cases[] = {
        {"images/back01.png", 1, ImageMessage}, {"images/jiki1.png", 2, ImageMessage},
        {"sound/bgm01.mp3", 3, SoundMessage},   {"sound/SHOT.mp3", 7, SoundMessage},
        {"sound/Loc2.mp3", 8, SoundMessage},
    };
    for (bool oddError : {false, true}) {
        for (const Case& c : cases) {
            FakeSource source;
            source.missing = {c.missing};
            source.oddError = oddError;
            std::string failure;
            EXPECT_FALSE(LoadAssets(source, failure)) << c.missing;
            // The expected log is the first c.tried entries of the table, so a load attempted
            // after the failure would make it too long.
            EXPECT_EQ(source.tried,
                      std::vector<std::string>(AllFiles.begin(), AllFiles.begin() + c.tried))
                << c.missing;
            EXPECT_EQ(source.messages, std::vector<std::string>{c.message}) << c.missing;
            EXPECT_EQ(source.told, (std::vector<std::string>{"line " + failure, "box"}))
                << "the line comes before the modal box";
            // The odd error gives no reason, so the path is followed by a fixed text. Of the other
            // rows only Loc2, at 8 tried, reaches the table's end.
            if (oddError)
                EXPECT_EQ(failure, std::string(c.missing) + ": cannot be loaded");
            else if (c.tried == AllFiles.size()) // its reason names the file already
                EXPECT_EQ(failure, "Couldn't open sound/Loc2.mp3");
            else
                EXPECT_EQ(failure, std::string(c.missing) + ": No such file");
        }
    }
}

// A picture smaller than the regions drawn from it would be drawn as garbage.
TEST(LoadAssets, RefusesPicturesSmallerThanTheRegionsDrawnFromThem) {
    // Sizes one short in a single direction, 1800 x 3071 and 1599 x 3600, pin the limits: each
    // dimension must reach its minimum, and 2000 x 4000 shows that larger is accepted.
    struct Case {
        const char* file;
        int width, height;
        const char* failure; // empty: accepted
    } cases[] = {
        {"images/back01.png", 1, 1, "images/back01.png: picture 1 x 1, needs at least 1800 x 3072"},
        {"images/back01.png", 1800, 3071,
         "images/back01.png: picture 1800 x 3071, needs at least 1800 x 3072"},
        {"images/jiki1.png", 1599, 3600,
         "images/jiki1.png: picture 1599 x 3600, needs at least 1600 x 3600"},
        {"images/jiki1.png", 1, 1, "images/jiki1.png: picture 1 x 1, needs at least 1600 x 3600"},
        {"images/jiki1.png", 2000, 4000, ""},
    };
    for (const Case& c : cases) {
        FakeSource source;
        source.sizes[c.file] = {c.width, c.height};
        std::string failure;
        // An empty failure text begins with the null character, so *c.failure == 0 is true just
        // for the row that must load.
        EXPECT_EQ(LoadAssets(source, failure), *c.failure == 0) << c.failure;
        EXPECT_EQ(failure, c.failure);
        if (*c.failure) {
            EXPECT_EQ(source.messages, std::vector<std::string>{ImageMessage});
        }
    }
    BackgroundFrame = {}, SpriteSheetFrame = {};
}

} // namespace
