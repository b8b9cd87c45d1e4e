// The command line of both editions and of their launchers. Every option is
// one row of the table in CommandLine.cpp: name, argument, help, and what it
// sets in ShellOptions; the usage text and the parser both read that table
// (app/OptionTable.h, which stgame_trace's command line shares).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "app/OptionTable.h"

struct ShellOptions {
    bool help = false;
    bool version = false;
    std::string dataFolder; // empty: searched for
    double scale = -1;      // -1: as remembered; 0: fit the display; else fitted to it
    int fullscreen = -1;    // -1: as remembered; 0 windowed, 1 fullscreen
    std::string record, replay, frameDigests;
    long startAt = 1; // the first frame the player sees; those before run unseen
};

using CommandOption = OptionRow<ShellOptions>;

// The table, in the order the usage text lists it.
extern const CommandOption CommandOptions[];
extern const size_t CommandOptionCount;

// "stgame_a" or "stgame_b", from the edition of this run.
const char* ProgramName();
// The usage line and one line per option, as --help prints them.
std::string UsageText();
std::string VersionText();

// Parses argv[1..] into `options`. --help and --version print to `out`; a bad
// command line prints its reason and the usage to `err`. Returns -1 when the
// game should start, else the exit code to end with at once (0 or 2).
int ParseCommandLine(int argc, char** argv, ShellOptions& options, std::FILE* out, std::FILE* err);
