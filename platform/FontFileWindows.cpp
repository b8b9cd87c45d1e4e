#include "platform/FontFile.h"
#include "platform/Utf8Path.h"

#include <cstdlib>
#include <filesystem>

// The design's Meiryo (its bold face) where installed, else the font we ship.
FontFile ChooseFontFile(const std::string& shipped) {
    if (const char* windows = std::getenv("WINDIR")) {
        const auto meiryo = Utf8Path(windows) / "Fonts" / "meiryob.ttc";
        std::error_code ec;
        if (std::filesystem::is_regular_file(meiryo, ec))
            return {Utf8Name(meiryo), 0};
    }
    return {shipped, 0};
}
