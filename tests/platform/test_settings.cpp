// The remembered settings: the file's round trip, damaged files, folders that
// cannot be written; and the window's size and play area on any display.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Settings.h"
#include "app/WindowScale.h"
#include "platform/PlayArea.h"

namespace fs = std::filesystem;

namespace {

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vx_settings_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = (dir / "vortanix" / "settings.ini").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    void Write(const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    fs::path dir;
    std::string path;
};

TEST_F(SettingsFile, WhatIsSavedIsReadBack) {
    const Settings cases[] = {
        {},
        {0.8, true, 30, true, {}},
        {2.5, false, 0, false, {"A, Left", "", "", "", "Z"}},
    };
    for (const Settings& saved : cases) {
        std::string error, problem;
        ASSERT_TRUE(SaveSettings(path, saved, error)) << error;
        const Settings read = LoadSettings(path, problem);
        EXPECT_EQ(problem, "");
        EXPECT_EQ(read.scale, saved.scale);
        EXPECT_EQ(read.fullscreen, saved.fullscreen);
        EXPECT_EQ(read.volume, saved.volume);
        EXPECT_EQ(read.muted, saved.muted);
        EXPECT_EQ(read.keys, saved.keys);
    }
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()),
                            fs::directory_iterator{}),
              1);
}

TEST_F(SettingsFile, AMissingFileIsTheDefaultsWithoutAWord) {
    std::string problem;
    const Settings s = LoadSettings(path, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(s.scale, 0);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.volume, 100);
    EXPECT_FALSE(s.muted);
}

// What could be read is kept; the rest is the default, with one line saying why.
TEST(SettingsText, DamageCostsOnlyWhatCannotBeRead) {
    struct Case {
        std::string text;
        double scale;
        bool fullscreen;
        int volume;
        const char* problem; // start of the one-line problem, "" for none
    };
    const Case cases[] = {
        {"[display]\nscale = 1.5\n; note\nfullscreen=1\nvolume=70\n", 1.5, true, 70, ""},
        {"scale=1.5\r\nvolume=40\r\n", 1.5, false, 40, ""},
        {"scale=auto\nvolume=74\n", 0, false, 70, ""},
        {"scale=1.5\ncolour=red\nvolume=40\n", 1.5, false, 40, "line 2: unknown key \"colour\""},
        {"scale=huge\nvolume=40\n", 0, false, 40, "line 1: scale is not"},
        {"scale=0.1\n", 0, false, 100, "line 1: scale is not"},
        {"scale=nan\n", 0, false, 100, "line 1: scale is not"},
        {"fullscreen=maybe\nvolume=101\n", 0, false, 100,
         "line 1: fullscreen is not 0 or 1 (and 1 more)"},
        {"volume=-5\n", 0, false, 100, "line 1: volume is not"},
        {"scale 2\n", 0, false, 100, "line 1: not a key = value line"},
        {std::string("scale=2\0\x01\xff", 10), 0, false, 100, "not a text file"},
        // The key map's own section: only the game's five keys are known there.
        {"[keys]\nfire = Z\n[display]\nscale = 2\n", 2, false, 100, ""},
        {"[keys]\nscale = 2\n", 0, false, 100, "line 2: unknown game key \"scale\""},
    };
    for (const Case& c : cases) {
        std::string problem;
        const Settings s = ParseSettings(c.text, problem);
        EXPECT_EQ(s.scale, c.scale) << c.text;
        EXPECT_EQ(s.fullscreen, c.fullscreen) << c.text;
        EXPECT_EQ(s.volume, c.volume) << c.text;
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.text << " -> " << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos);
    }
}

TEST_F(SettingsFile, BinaryOrHugeFilesAreTheDefaults) {
    std::string problem;
    Write(std::string("scale=2\nvolume=\0\0\0", 18));
    EXPECT_EQ(LoadSettings(path, problem).scale, 0);
    EXPECT_EQ(problem, "not a text file");
    Write(std::string(200000, '#'));
    EXPECT_EQ(LoadSettings(path, problem).volume, 100);
    EXPECT_EQ(problem, "too large to be a settings file");
    // A FIFO with no writer: read without waiting for one.
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(LoadSettings(path, problem).volume, 100);
    EXPECT_EQ(problem, "is not a regular file (a FIFO)");
}

// A game killed while it saved leaves its temporary file: the next save
// removes those of processes that are gone, and no other file.
TEST_F(SettingsFile, TheNextSaveRemovesTheLeftoversOfKilledGames) {
    std::string error;
    ASSERT_TRUE(SaveSettings(path, Settings{}, error)) << error;
    const fs::path folder = fs::path(path).parent_path();
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string living = "settings.ini.tmp" + std::to_string(getppid());
    for (const std::string& name : {"settings.ini.tmp" + std::to_string(gone), living,
                                    std::string("settings.ini.tmpx"), std::string("other.tmp1")})
        std::ofstream(folder / name) << "scale = 2\n";
    ASSERT_TRUE(SaveSettings(path, Settings{2, false, 40, false, {}}, error)) << error;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"other.tmp1", "settings.ini", living,
                                              "settings.ini.tmpx"}));
}

// Run as another user when the tests run as root, who may write anywhere.
template <typename Body>
bool AsPlainUser(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SettingsFile, AReadOnlyFolderFailsTheSaveAndKeepsTheOldFile) {
    std::string error, problem;
    ASSERT_TRUE(SaveSettings(path, Settings{1.5, false, 50, false, {}}, error));
    const fs::path folder = fs::path(path).parent_path();
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                          fs::perms::others_exec;
    fs::permissions(dir, readOnly);
    fs::permissions(folder, readOnly);
    fs::permissions(path, fs::perms::owner_read | fs::perms::others_read);
    EXPECT_TRUE(AsPlainUser([&] {
        std::string why;
        const bool first = !SaveSettings(path, Settings{2, true, 10, true, {}}, why);
        return first && why.find("cannot write in " + folder.string()) == 0 &&
               // A folder that cannot be made at all.
               !SaveSettings((dir / "new" / "settings.ini").string(), Settings{}, why) &&
               why.find("cannot make") == 0;
    }));
    EXPECT_EQ(LoadSettings(path, problem).volume, 50);
    EXPECT_EQ(problem, "");
    fs::permissions(folder, fs::perms::owner_all);
}

TEST(SettingsPlace, XdgConfigHomeThenHome) {
    const std::string oldConfig =
        std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/player", 1);
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(SettingsPath(), "/cfg/vortanix/settings.ini");
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(SettingsPath(), "/home/player/.config/vortanix/settings.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsPath(), "/home/player/.config/vortanix/settings.ini");
    if (oldHome.empty())
        unsetenv("HOME");
    else
        setenv("HOME", oldHome.c_str(), 1);
    if (!oldConfig.empty())
        setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
}

TEST(WindowScale, TheWholePlayAreaFitsTheUsableArea) {
    struct Case {
        double requested;
        int usableWidth, usableHeight;
        double scale;
    };
    const Case cases[] = {
        {0, 1920, 1050, 1.0}, // full HD with a panel
        {0, 1280, 760, 1.0},  // exactly 720 and a title bar
        {0, 1366, 728, 0.95}, // a common laptop: no room for the title bar
        {0, 1024, 576, 0.7},  // the 1024 x 600 netbook with its panel
        {0, 1024, 600, 0.75},   {0, 800, 640, 0.8},
        {0, 400, 1200, 0.65},                     // a portrait screen narrower than the play area
        {0, 100, 100, 0.25},                      // never below the smallest scale
        {2, 1920, 1560, 2.0},                     // asked for and it fits
        {2, 1920, 1050, 1.4},                     // asked for, cut to what fits
        {0.5, 1920, 1050, 0.5}, {1.5, 0, 0, 1.5}, // display unknown
        {0, 0, 0, 1.0},
    };
    for (const Case& c : cases) {
        const double s = ChooseWindowScale(c.requested, c.usableWidth, c.usableHeight);
        EXPECT_DOUBLE_EQ(s, c.scale)
            << c.requested << " on " << c.usableWidth << "x" << c.usableHeight;
        if (c.usableWidth > 0 && s > MinScale) {
            EXPECT_LE(ScaledSize(PlayAreaWidth, s), c.usableWidth);
            EXPECT_LE(ScaledSize(PlayAreaHeight, s) + TitleBarAllowance, c.usableHeight);
        }
    }
    // Every step gives whole pixels in both directions, so the 5:6 shape is exact.
    for (int k = 5; k <= 40; ++k) {
        const double s = static_cast<double>(k) / ScaleSteps;
        EXPECT_EQ(ScaledSize(PlayAreaWidth, s) * 6, ScaledSize(PlayAreaHeight, s) * 5) << s;
    }
}

TEST(PlayAreaFit, CentredWithBarsAtAnySize) {
    struct Case {
        int w, h;
        PlayArea area;
    };
    const Case cases[] = {
        {600, 720, {0, 0, 600, 720}},
        {1200, 1440, {0, 0, 1200, 1440}},  // high density, twice the pixels
        {480, 576, {0, 0, 480, 576}},      // scale 0.8
        {1280, 1024, {213, 0, 853, 1024}}, // fullscreen: bars left and right
        {1280, 1023, {213, 0, 853, 1023}}, // 852.5 wide: a half pixel rounds up
        {1920, 1080, {510, 0, 900, 1080}},
        {600, 1000, {0, 140, 600, 720}}, // tall: bars above and below
        {601, 720, {0, 0, 600, 720}},    // one pixel too wide: the odd one on the right
        {1, 1, {0, 0, 1, 1}},
        {0, 0, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const PlayArea a = FitPlayArea(c.w, c.h);
        EXPECT_EQ(a.x, c.area.x) << c.w << "x" << c.h;
        EXPECT_EQ(a.y, c.area.y) << c.w << "x" << c.h;
        EXPECT_EQ(a.width, c.area.width) << c.w << "x" << c.h;
        EXPECT_EQ(a.height, c.area.height) << c.w << "x" << c.h;
    }
}

} // namespace
