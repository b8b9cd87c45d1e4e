#include "app/Settings.h"

#include "app/UserFolders.h"
#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Utf8Path.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#ifndef _WIN32
#include <signal.h>
#endif

namespace {

// A settings file is a few lines; anything much larger is not ours.
constexpr std::streamsize MaxFileBytes = 64 * 1024;

// The carriage return is in the set because getline splits at the newline only, which leaves one
// on each line of a CR LF file.
std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool ParseBool(const std::string& v, bool& out) {
    if (v == "1" || v == "true" || v == "yes" || v == "on")
        out = true;
    else if (v == "0" || v == "false" || v == "no" || v == "off")
        out = false;
    else
        return false;
    return true;
}

bool ParseNumber(const std::string& v, double low, double high, double& out) {
    // An empty text must be stopped here: strtod would give 0 with end at the terminator, which
    // looks like a full parse.
    if (v.empty() || v.size() > 16)
        return false;
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(v.c_str(), &end);
    // The end test refuses trailing text such as "50%". strtod also accepts "nan" and "inf"; a NaN
    // would pass both range tests, since its comparisons are false, so isfinite has to catch it.
    if (errno != 0 || *end != '\0' || !std::isfinite(d) || d < low || d > high)
        return false;
    out = d;
    return true;
}

// The settings of the main section, in the order the file writes them: the
// name, what a value must be, how one is read (false when it cannot be) and
// how the setting is written.
struct SettingRow {
    const char* name;
    const char* expected;
    bool (*read)(const std::string& value, Settings& s);
    std::string (*write)(const Settings& s);
};

const SettingRow SettingRows[] = {
    {"scale", "auto or a number from 0.25 to 8",
     [](const std::string& v, Settings& s) { return ParseScale(v, s.scale); },
     [](const Settings& s) {
         char scale[32] = "auto";
         if (s.scale > 0)
             std::snprintf(scale, sizeof scale, "%.6g", s.scale);
         return std::string(scale);
     }},
    {"fullscreen", "0 or 1",
     [](const std::string& v, Settings& s) { return ParseBool(v, s.fullscreen); },
     [](const Settings& s) { return std::string(s.fullscreen ? "1" : "0"); }},
    {"volume", "a number from 0 to 100",
     [](const std::string& v, Settings& s) {
         double number = 0;
         if (!ParseNumber(v, 0, 100, number))
             return false;
         s.volume = static_cast<int>(std::lround(number / VolumeStep)) * VolumeStep;
         return true;
     },
     [](const Settings& s) { return std::to_string(s.volume); }},
    {"muted", "0 or 1", [](const std::string& v, Settings& s) { return ParseBool(v, s.muted); },
     [](const Settings& s) { return std::string(s.muted ? "1" : "0"); }},
};

// One line: "key = value", a comment, a [section] header or nothing.
// False when the line is not understood; `key` names an unknown key. The
// [keys] section holds the key map; every other section, the rest.
bool ParseLine(const std::string& raw, Settings& s, bool& inKeys, std::string& why) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';')
        return true;
    if (line.front() == '[' && line.back() == ']') {
        inKeys = Trim(line.substr(1, line.size() - 2)) == "keys";
        return true;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
        why = "not a key = value line";
        return false;
    }
    const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (inKeys) {
        for (int g = 0; g < GameKeyCount; ++g)
            if (key == KeySettingNames[g]) {
                s.keys[static_cast<size_t>(g)] = value;
                return true;
            }
        why = "unknown game key \"" + key + "\" (left, up, right, down or fire)";
        return false;
    }
    for (const SettingRow& row : SettingRows)
        if (key == row.name) {
            if (row.read(value, s))
                return true;
            why = std::string(row.name) + " is not " + row.expected;
            return false;
        }
    why = "unknown key \"" + key.substr(0, 32) + "\"";
    return false;
}

// Only the keys the player set: the rest keep following the defaults.
std::string FormatKeys(const Settings& s) {
    std::string text;
    for (int g = 0; g < GameKeyCount; ++g)
        if (!s.keys[static_cast<size_t>(g)].empty())
            text += std::string(KeySettingNames[g]) + " = " + s.keys[static_cast<size_t>(g)] + "\n";
    return text.empty() ? text : "\n[keys]\n" + text;
}

} // namespace

bool ParseScale(std::string_view text, double& scale) {
    if (text == "auto") {
        scale = 0;
        return true;
    }
    return ParseNumber(std::string(text), MinScale, MaxScale, scale);
}

std::string SettingsPath() {
    const std::string folder = SettingsFolder();
    return folder.empty() ? "" : Utf8Name(Utf8Path(folder) / "settings.ini");
}

Settings ParseSettings(const std::string& text, std::string& problem) {
    Settings s;
    problem.clear();
    if (text.find('\0') != std::string::npos) {
        problem = "not a text file";
        return s;
    }
    std::istringstream in(text);
    std::string line, why;
    int number = 0, bad = 0;
    bool inKeys = false;
    while (std::getline(in, line)) {
        ++number;
        Settings before = s;
        if (!ParseLine(line, s, inKeys, why)) {
            s = before;
            if (bad++ == 0)
                problem = "line " + std::to_string(number) + ": " + why;
        }
    }
    if (bad > 1)
        problem += " (and " + std::to_string(bad - 1) + " more)";
    return s;
}

std::string FormatSettings(const Settings& s) {
    std::string text = "# VORTANIX settings, rewritten by the game when they change\n";
    for (const SettingRow& row : SettingRows)
        text += std::string(row.name) + " = " + row.write(s) + "\n";
    return text + FormatKeys(s);
}

Settings LoadSettings(const std::string& path, std::string& problem) {
    problem.clear();
    // As every data file: never blocking on a FIFO, a regular file only.
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(path, MaxFileBytes, bytes, why, true)) {
        if (why.rfind("too large", 0) == 0)
            problem = "too large to be a settings file";
        else if (why != "no such file")
            problem = why;
        return Settings{};
    }
    const std::string text(bytes.begin(), bytes.end());
    return ParseSettings(text, problem);
}

namespace {

// The temporary files of games killed while they saved ("settings.ini.tmp"
// and the process number): each left behind would stay for good. (Windows
// has no cheap test of a process number: left as they are there.)
void RemoveLeftovers([[maybe_unused]] const std::string& path) {
#ifndef _WIN32
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = Utf8Path(path);
    const std::string prefix = Utf8Name(target.filename()) + ".tmp";
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = Utf8Name(it->path().filename());
        if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        const bool running = pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
        std::error_code ignored;
        if (!running)
            fs::remove(it->path(), ignored);
    }
#endif
}

} // namespace

bool SaveSettings(const std::string& path, const Settings& settings, std::string& error) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        error = "no home folder to keep it in";
        return false;
    }
    std::error_code ec;
    const fs::path target = Utf8Path(path);
    // Only when missing: some libraries report an existing folder that they
    // may not write in as a failure to make it.
    if (!fs::is_directory(target.parent_path(), ec))
        fs::create_directories(target.parent_path(), ec);
    if (ec) {
        error = "cannot make " + Utf8Name(target.parent_path()) + ": " + ec.message();
        return false;
    }
    RemoveLeftovers(path);
    // The whole text on the disk before the rename, so that a crash right
    // after it cannot leave an empty file in the old one's place.
    FileWriter out;
    std::string why;
    if (!out.Open(path, why)) {
        error = "cannot write in " + Utf8Name(target.parent_path());
        return false;
    }
    out.Write(FormatSettings(settings));
    if (!out.Finish(error))
        return false;
    return true;
}
