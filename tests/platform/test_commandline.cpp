// The command line: the table drives both the parser and the usage text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Paint.h"
#include "game/World.h"

namespace {

// Runs ParseCommandLine inside the test process, with temporary files in place of stdout and
// stderr, and checks the exit code, the texts and the options that come back. Parse makes fresh
// options and files for each run, and Drain rewinds a file before reading, since the parser leaves
// it at its end. The program's name in the messages follows ShellWorld().SecondEdition, which
// outlives a test, so the tests that look for the name set it first.
std::string Drain(std::FILE* f) {
    std::rewind(f);
    std::string text;
    // An int, so that EOF stays distinct from a byte of 255.
    for (int c; (c = std::fgetc(f)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

struct Parsed {
    int exitCode;
    ShellOptions options;
    std::string out, err;
};

// The pointers in argv lead into the strings of args, so args must not change once they are taken;
// the program's name therefore goes in first. A null ends the array as it does for main, and the
// count passed leaves it out.
Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "stgame");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Parsed run{};
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    run.exitCode =
        ParseCommandLine(static_cast<int>(args.size()), argv.data(), run.options, out, err);
    run.out = Drain(out);
    run.err = Drain(err);
    std::fclose(out);
    std::fclose(err);
    return run;
}

TEST(CommandLine, ExitCodesAndStreams) {
    ShellWorld().SecondEdition = false;
    struct Case {
        std::vector<std::string> args;
        int exitCode;    // -1: the game starts
        const char* out; // a part of stdout, "" for none at all
        const char* err; // a part of stderr, "" for none at all
    } cases[] = {
        {{}, -1, "", ""},
        {{"--help"}, 0, "usage: stgame_a [OPTION]...", ""},
        {{"--version"}, 0, "stgame_a (VORTANIX, edition a) ", ""},
        {{"--help", "--version"}, 0, "usage:", ""},
        {{"--bogus"}, 2, "", "stgame_a: unknown option '--bogus'\nusage: stgame_a"},
        {{"-h"}, 2, "", "unknown option '-h'"},
        {{"game.txt"}, 2, "", "unknown option 'game.txt'"},
        {{"--help=yes"}, 2, "", "--help takes no value"},
        // A bad option anywhere starts nothing, --help before it included.
        {{"--help", "--bogus"}, 2, "", "unknown option"},
        {{"--data"}, 2, "", "--data needs DIR"},
        {{"--data", "/no/such/folder"},
         2,
         "",
         "--data: '/no/such/folder' holds no images and sound"},
        {{"--data=/no/such"}, 2, "", "'/no/such' holds no"},
        {{"--scale"}, 2, "", "--scale needs N"},
        {{"--scale", "0.1"}, 2, "", "--scale: not auto or a scale from 0.25 to 8: 0.1"},
        {{"--scale=big"}, 2, "", "not auto or a scale from 0.25 to 8: big"},
        {{"--fullscreen=1"}, 2, "", "--fullscreen takes no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        Parsed run = Parse(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // An empty text is found in any string, so a search would prove nothing; "" is compared
        // whole instead and demands a silent stream.
        if (*c.out)
            EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        else
            EXPECT_EQ(run.out, "");
        if (*c.err)
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        else
            EXPECT_EQ(run.err, "");
    }
}

TEST(CommandLine, ValuesSetTheirOptions) {
    const std::string dir =
        (std::filesystem::temp_directory_path() /
         ("vx_cli_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
          std::to_string(reinterpret_cast<uintptr_t>(this))))
            .string();
    // The parser refuses a folder without images and sound, so both are made before --data is
    // tried.
    std::filesystem::create_directories(dir + "/images");
    std::filesystem::create_directories(dir + "/sound");
    // The value may be the next argument or follow an equals sign, and both must give the same
    // folder.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--data", dir}, {"--data=" + dir}}) {
        Parsed run = Parse(args);
        EXPECT_EQ(run.exitCode, -1) << run.err;
        EXPECT_EQ(run.options.dataFolder, dir);
    }
    std::filesystem::remove_all(dir);

    struct Case {
        std::vector<std::string> args;
        double scale;
        int fullscreen;
    };
    // Here -1 means the option was not given and a scale of 0 means auto. A later option replaces
    // an earlier one, so --scale=2 followed by --scale=auto ends at 0.
    const Case cases[] = {
        {{}, -1, -1},
        {{"--scale", "1.5"}, 1.5, -1},
        {{"--scale=0.25", "--fullscreen"}, 0.25, 1},
        {{"--scale", "auto"}, 0, -1},
        {{"--scale=2", "--scale=auto"}, 0, -1},
        {{"--fullscreen", "--windowed"}, -1, 0}, // the last one says
    };
    for (const Case& c : cases) {
        Parsed run = Parse(c.args);
        EXPECT_EQ(run.exitCode, -1) << run.err;
        // An exact comparison works because 1.5 and 0.25 have exact binary forms.
        EXPECT_EQ(run.options.scale, c.scale);
        EXPECT_EQ(run.options.fullscreen, c.fullscreen);
    }
}

TEST(CommandLine, SecondEditionNamesItself) {
    ShellWorld().SecondEdition = true;
    EXPECT_NE(Parse({"--version"}).out.find("stgame_b (VORTANIX, edition b) "), std::string::npos);
    EXPECT_NE(Parse({"--nope"}).err.find("stgame_b: unknown option"), std::string::npos);
    // Put back because the world is shared with the tests that follow.
    ShellWorld().SecondEdition = false;
}

// Every row of the table shows in --help, with its value's name.
TEST(CommandLine, HelpListsEveryRow) {
    const std::string help = UsageText();
    for (size_t i = 0; i < CommandOptionCount; ++i) {
        const CommandOption& row = CommandOptions[i];
        std::string shown = row.name;
        if (row.argument)
            shown += std::string(" ") + row.argument;
        // The two spaces before and the one after mark where the entry begins and ends, so a name
        // that is only the front part of a longer one does not pass.
        EXPECT_NE(help.find("  " + shown + " "), std::string::npos) << shown;
        EXPECT_NE(help.find(row.help), std::string::npos) << row.name;
    }
    // And the keys, the help key and where to change them among them.
    for (const char* key : {"arrow keys", "space", "F1 ", "F12", "Esc", "[keys]"})
        EXPECT_NE(help.find(key), std::string::npos) << key;
}

} // namespace
