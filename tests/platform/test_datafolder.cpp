// The data folder search: the first candidate holding both images/ and sound/.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "app/DataFolder.h"

namespace {

namespace fs = std::filesystem;

// Builds a small tree of folders on disk and checks which candidate the search picks from it.
// SetUp makes complete, half-filled and misleading folders under a root named after the seed and
// the fixture's address, and TearDown removes them. The last test needs no tree: it compares the
// default candidate list with paths worked out from SDL's base path.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root =
            fs::temp_directory_path() /
            ("vx_datafolder_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(root);
        for (const char* dir : {"both/images", "both/sound", "later/images", "later/sound",
                                "images_only/images", "sound_only/sound"})
            fs::create_directories(root / dir);
        // A file named like the folder is no folder.
        fs::create_directories(root / "file_named_sound/images");
        std::FILE* f = std::fopen((root / "file_named_sound/sound").c_str(), "w");
        std::fclose(f);
    }
    void TearDown() override { fs::remove_all(root); }
    std::string At(const char* name) { return (root / name).string(); }

    fs::path root;
};

TEST_F(DataFolderTest, FirstCompleteCandidateWins) {
    struct Case {
        std::vector<std::string> candidates;
        std::string chosen;
    } cases[] = {
        {{At("both"), At("later")}, At("both")},
        {{At("missing"), At("images_only"), At("sound_only"), At("file_named_sound"), At("later")},
         At("later")},
        {{At("missing"), At("images_only")}, ""},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseDataFolder(c.candidates), c.chosen);
}

TEST_F(DataFolderTest, CurrentFolderIsTheEmptyName) {
    // The working folder belongs to the whole process, so it is put back at the end, before
    // TearDown removes the folder it points to.
    const fs::path before = fs::current_path();
    fs::current_path(root / "both");
    EXPECT_TRUE(IsDataFolder(""));
    EXPECT_EQ(ChooseDataFolder({"", At("later")}), "");
    // With only images here the empty name is refused and the search goes on to the next
    // candidate.
    fs::current_path(root / "images_only");
    EXPECT_FALSE(IsDataFolder(""));
    EXPECT_EQ(ChooseDataFolder({"", At("later")}), At("later"));
    fs::current_path(before);
}

// The current folder, the program's folder, then the install's data folder
// seen from the programs' folder.
TEST(DataFolderCandidates, InOrder) {
    char* base = SDL_GetBasePath();
    ASSERT_NE(base, nullptr);
    const fs::path program(base);
    // SDL allocated the string for the caller, and program holds its own copy by now.
    SDL_free(base);
    const std::vector<std::string> candidates = DataFolderCandidates();
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0], "");
    EXPECT_EQ(candidates[1], program.string());
    // Normalising folds the dots away: a program in /opt/bin/ gives /opt/share/games/vortanix.
    EXPECT_EQ(candidates[2], (program / "../share/games/vortanix").lexically_normal().string());
}

} // namespace
