// What the player chose and the game remembers between runs: window scale,
// fullscreen, volume and mute, kept in settings.ini in the user's config
// folder. Never part of the game: nothing here reaches a frame.
#pragma once

#include <string>
#include <string_view>

#include <array>

// The game's five keys as the [keys] section names them.
constexpr int GameKeyCount = 5;
constexpr const char* KeySettingNames[GameKeyCount] = {"left", "up", "right", "down", "fire"};

struct Settings {
    double scale = 0; // 0: fit the display (1, or less on a small one)
    bool fullscreen = false;
    int volume = 100; // percent of the mixer's level, in VolumeStep steps
    bool muted = false;
    // [keys]: the keyboard keys that play each game key, as written (empty:
    // the defaults); the key map (app/KeyMap.h) reads them.
    std::array<std::string, GameKeyCount> keys;
};

constexpr double MinScale = 0.25, MaxScale = 8;
constexpr int VolumeStep = 10;

// settings.ini in SettingsFolder() (app/UserFolders.h); empty when the
// platform names no such folder.
std::string SettingsPath();

// The settings in `text`; what cannot be read keeps its default and is
// described in `problem` (one line, empty when all was read).
Settings ParseSettings(const std::string& text, std::string& problem);
std::string FormatSettings(const Settings& settings);
// A scale as the file and --scale give it: MinScale to MaxScale, or "auto" (0).
bool ParseScale(std::string_view text, double& scale);

// A missing file gives the defaults silently; a damaged one gives the
// defaults for what could not be read, and `problem` says what.
Settings LoadSettings(const std::string& path, std::string& problem);
// Written to a temporary file beside it and renamed over it, so a crash
// leaves the old file or the new one, never half of one. False, with the
// reason, when the folder cannot be made or written.
bool SaveSettings(const std::string& path, const Settings& settings, std::string& error);
