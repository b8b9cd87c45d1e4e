#include "app/UserFolders.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/FileRead.h"

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "";
}

// $XDG_CONFIG_HOME, counted only when it is an absolute path, else ~/.config.
std::string ConfigHome() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return config;
    const std::string home = HomeFolder();
    return home.empty() ? "" : home + "/.config";
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs, as xdg-user-dir reads it.
std::string XdgPicturesFolder() {
    const std::string config = ConfigHome(), home = HomeFolder();
    if (config.empty())
        return {};
    // Read as every data file is: a FIFO or a device there cannot hold the game.
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(config + "/user-dirs.dirs", 64 << 10, bytes, why, true))
        return {};
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        // Only absolute folders; "$HOME/" alone means none was set.
        if (!value.empty() && value[0] == '/' && value != home + "/")
            return value;
    }
    return {};
}

} // namespace

std::string SettingsFolder() {
    const std::string config = ConfigHome();
    return config.empty() ? "" : (std::filesystem::path(config) / "vortanix").string();
}

std::string ScreenshotFolder() {
    std::string pictures = XdgPicturesFolder();
    if (pictures.empty()) {
        const std::string home = HomeFolder();
        if (home.empty())
            return {};
        pictures = (std::filesystem::path(home) / "Pictures").string();
    }
    return (std::filesystem::path(pictures) / "VORTANIX").string();
}
