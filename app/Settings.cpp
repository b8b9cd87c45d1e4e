#include "app/Settings.h"

#include "app/UserFolders.h"
#include "platform/Utf8Path.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#define VX_PID _getpid()
#else
#include <fcntl.h>
#include <unistd.h>
#define VX_PID getpid()
#endif

namespace {

// A settings file is a few lines; anything much larger is not ours.
constexpr std::streamsize MaxFileBytes = 64 * 1024;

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
    if (v.empty() || v.size() > 16)
        return false;
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(v.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(d) || d < low || d > high)
        return false;
    out = d;
    return true;
}

// One line: "key = value", a comment, a [section] header or nothing.
// False when the line is not understood; `key` names an unknown key.
bool ParseLine(const std::string& raw, Settings& s, std::string& why) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';' ||
        (line.front() == '[' && line.back() == ']'))
        return true;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
        why = "not a key = value line";
        return false;
    }
    const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    double number = 0;
    if (key == "scale") {
        if (!ParseScale(value, s.scale)) {
            why = "scale is not auto or a number from 0.25 to 8";
            return false;
        }
    } else if (key == "fullscreen") {
        if (!ParseBool(value, s.fullscreen)) {
            why = "fullscreen is not 0 or 1";
            return false;
        }
    } else if (key == "muted") {
        if (!ParseBool(value, s.muted)) {
            why = "muted is not 0 or 1";
            return false;
        }
    } else if (key == "volume") {
        if (!ParseNumber(value, 0, 100, number)) {
            why = "volume is not a number from 0 to 100";
            return false;
        }
        s.volume = static_cast<int>(std::lround(number / VolumeStep)) * VolumeStep;
    } else {
        why = "unknown key \"" + key.substr(0, 32) + "\"";
        return false;
    }
    return true;
}

// The whole text on the disk before the rename, so that a crash right after
// it cannot leave an empty file in the old one's place.
bool WriteWhole(const std::string& path, const std::string& text) {
#ifdef _WIN32
    std::FILE* out = _wfopen(Utf8Path(path).c_str(), L"wb");
    if (!out)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                    std::fflush(out) == 0 && _commit(_fileno(out)) == 0;
    return std::fclose(out) == 0 && ok;
#else
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    const bool ok = done == text.size() && fsync(fd) == 0;
    return close(fd) == 0 && ok;
#endif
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
    while (std::getline(in, line)) {
        ++number;
        Settings before = s;
        if (!ParseLine(line, s, why)) {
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
    char scale[32] = "auto";
    if (s.scale > 0)
        std::snprintf(scale, sizeof scale, "%.6g", s.scale);
    return std::string("# VORTANIX settings, rewritten by the game when they change\n") +
           "scale = " + scale + "\n" + "fullscreen = " + (s.fullscreen ? "1" : "0") + "\n" +
           "volume = " + std::to_string(s.volume) + "\n" + "muted = " + (s.muted ? "1" : "0") +
           "\n";
}

Settings LoadSettings(const std::string& path, std::string& problem) {
    problem.clear();
    std::ifstream in(Utf8Path(path), std::ios::binary);
    if (!in) {
        std::error_code ec;
        if (std::filesystem::exists(Utf8Path(path), ec))
            problem = "cannot be read";
        return Settings{};
    }
    std::string text(static_cast<size_t>(MaxFileBytes) + 1, '\0');
    in.read(text.data(), MaxFileBytes + 1);
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        problem = "cannot be read";
        return Settings{};
    }
    if (text.size() > static_cast<size_t>(MaxFileBytes)) {
        problem = "too large to be a settings file";
        return Settings{};
    }
    return ParseSettings(text, problem);
}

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
    const std::string temporary = path + ".tmp" + std::to_string(VX_PID);
    if (!WriteWhole(temporary, FormatSettings(settings))) {
        const bool made = fs::exists(Utf8Path(temporary), ec);
        fs::remove(Utf8Path(temporary), ec);
        error = made ? "cannot write " + temporary
                     : "cannot write in " + Utf8Name(target.parent_path());
        return false;
    }
    fs::rename(Utf8Path(temporary), target, ec);
    if (ec) {
        error = "cannot replace " + path + ": " + ec.message();
        std::error_code ignored;
        fs::remove(Utf8Path(temporary), ignored);
        return false;
    }
    return true;
}
