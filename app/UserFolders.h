// The player's own folders, by each platform's rules: where settings.ini is
// kept and where screenshots go. Empty when the platform names none. One file
// a platform: UserFolders.cpp (XDG), windows/UserFolders.cpp (known folders).
#pragma once

#include <string>

// $XDG_CONFIG_HOME/vortanix, else ~/.config/vortanix; on Windows VORTANIX in
// the roaming application data folder.
std::string SettingsFolder();

// VORTANIX in XDG's PICTURES folder (user-dirs.dirs), else in ~/Pictures; on
// Windows in the player's Pictures folder, wherever it was moved to.
std::string ScreenshotFolder();
