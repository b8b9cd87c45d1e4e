/*
 * Holds the table of command line options and turns argv into ShellOptions, or into an exit code
 * with text printed. ParseCommandLine hands the table to ApplyOptions, whose rows check and store
 * their own values, then answers --help and --version. UsageText builds its option list from the
 * same table, so a new row shows up in both. The program's name and the texts depend on the
 * edition in ShellWorld, which must be set before they are called.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "app/DataFolder.h"
#include "app/Paint.h"
#include "app/Replay.h"
#include "app/Settings.h"
#include "game/World.h"
#include "recording/InputFile.h"

#ifndef VX_VERSION
#error "build with VX_VERSION set to the project's version"
#endif

namespace {

// Takes a pointer to the member to set, so one helper serves every plain switch; it cannot fail.
bool Flag(bool ShellOptions::*field, ShellOptions& options) {
    options.*field = true;
    return true;
}

// Refuses an empty name, as from --record "". The result is whether `error` is empty, so it must
// come in empty.
bool File(std::string ShellOptions::*field, ShellOptions& options, std::string_view file,
          std::string& error) {
    if (file.empty())
        error = "the file name is empty";
    options.*field = file;
    return error.empty();
}

} // namespace

// Each row's function stores its value and returns false with a reason in `error` when it refuses.
// Rows without an argument have a null argument name and ignore the text they are handed.
const CommandOption CommandOptions[] = {
    {"--help", nullptr, "show this help and exit",
     [](ShellOptions& o, std::string_view, std::string&) { return Flag(&ShellOptions::help, o); }},
    {"--version", nullptr, "show the edition and version and exit",
     [](ShellOptions& o, std::string_view, std::string&) {
         return Flag(&ShellOptions::version, o);
     }},
    {"--data", "DIR", "read images/ and sound/ from DIR",
     [](ShellOptions& o, std::string_view dir, std::string& error) {
         o.dataFolder = dir;
         // Checked while parsing, so a wrong folder is refused with the usage text before the game
         // starts.
         if (!IsDataFolder(o.dataFolder))
             error = "'" + o.dataFolder + "' holds no images and sound folders";
         return error.empty();
     }},
    {"--scale", "N",
     "open the window N times 600 x 720 (0.25 to 8, or auto to fit the "
     "display; remembered)",
     [](ShellOptions& o, std::string_view value, std::string& error) {
         if (!ParseScale(value, o.scale))
             error.assign("not auto or a scale from 0.25 to 8: ").append(value);
         return error.empty();
     }},
    {"--fullscreen", nullptr, "start fullscreen (F11 or Alt+Enter switch)",
     [](ShellOptions& o, std::string_view, std::string&) {
         // A number rather than a bool, because -1 must remain for "neither option given", which
         // keeps the remembered choice.
         o.fullscreen = 1;
         return true;
     }},
    {"--windowed", nullptr, "start in a window",
     [](ShellOptions& o, std::string_view, std::string&) {
         o.fullscreen = 0;
         return true;
     }},
    {"--record", "FILE", "write the keys of this run to FILE, as stgame_trace --input reads them",
     [](ShellOptions& o, std::string_view file, std::string& error) {
         return File(&ShellOptions::record, o, file, error);
     }},
    {"--replay", "FILE", "play the keys recorded in FILE, then exit; the keyboard is ignored",
     [](ShellOptions& o, std::string_view file, std::string& error) {
         return File(&ShellOptions::replay, o, file, error);
     }},
    {"--start-at", "FRAME",
     "play from FRAME (the stage has 14300): the frames before it run unseen, no key held",
     [](ShellOptions& o, std::string_view value, std::string& error) {
         const char* end = value.data() + value.size();
         auto r = std::from_chars(value.data(), end, o.startAt);
         // The whole text must be a number: "120x" stops at the x and is refused, as are an empty
         // value, 0 and a number too large for a long.
         if (r.ec != std::errc() || r.ptr != end || o.startAt < 1 || o.startAt > MaxStartAt)
             error =
                 "not a frame from 1 to " + std::to_string(MaxStartAt) + ": " + std::string(value);
         return error.empty();
     }},
    {"--frame-digests", "FILE", "write each painted frame's digest to FILE, as stgame_trace does",
     [](ShellOptions& o, std::string_view file, std::string& error) {
         return File(&ShellOptions::frameDigests, o, file, error);
     }},
};
// The header declares the array without its size, so other files need this count to walk it.
const size_t CommandOptionCount = std::size(CommandOptions);

const char* ProgramName() {
    return ShellWorld().SecondEdition ? "stgame_b" : "stgame_a";
}

// The key lines are fixed text, unlike the options: a change in ComfortOf or in the default game
// keys has to be made here too.
std::string UsageText() {
    return std::string("usage: ") + ProgramName() + " [OPTION]...\n" +
           (ShellWorld().SecondEdition ? "VORTANIX, second edition: homing whips from the ship "
                                         "destroy the enemies.\n"
                                       : "VORTANIX, first edition: the ship's shots destroy the "
                                         "enemies.\n") +
           "\nOptions:\n" + OptionLines(CommandOptions, CommandOptionCount) +
           "\nKeys:\n"
           "  arrow keys            move (or the number pad's, NumLock off)\n"
           "  space                 fire, one volley a press\n"
           "  P or Pause            pause and resume\n"
           "  M, - and +            mute, volume down and up\n"
           "  F11 or Alt+Enter      fullscreen and back\n"
           "  F12                   screenshot, into your pictures folder\n"
           "  F1                    the keys over the game\n"
           "  Esc                   quit\n"
           "The five game keys can be changed in the [keys] section of settings.ini:\n"
           "left, up, right, down and fire, each a list of key names (fire = Z, Space).\n" +
           ReplayKeysHelp;
}

std::string VersionText() {
    // VX_VERSION is joined to its neighbours at compile time, so the build must define it as a
    // quoted string.
    return std::string(ProgramName()) + " (VORTANIX, edition " +
           (ShellWorld().SecondEdition ? "b" : "a") + ") " VX_VERSION "\n";
}

int ParseCommandLine(int argc, char** argv, ShellOptions& options, std::FILE* out, std::FILE* err) {
    // Prints the reason and then the full usage to `err`, and yields exit code 2.
    auto refuse = [&](const std::string& why) {
        std::fprintf(err, "%s: %s\n%s", ProgramName(), why.c_str(), UsageText().c_str());
        return 2;
    };
    std::string error;
    // Runs before --help is looked at, so an error it reports wins over a help request: the exit
    // code is 2, not 0.
    if (!ApplyOptions(argc, argv, CommandOptions, CommandOptionCount, options, error))
        return refuse(error);
    // Tested before --version, so with both given only the usage is printed.
    if (options.help) {
        std::fputs(UsageText().c_str(), out);
        return 0;
    }
    if (options.version) {
        std::fputs(VersionText().c_str(), out);
        return 0;
    }
    // Not an exit code: it tells the caller to start the game with the options now filled in.
    return -1;
}
