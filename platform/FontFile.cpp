#include "platform/FontFile.h"

// The font we ship, so text looks the same everywhere and no system font is
// needed.
FontFile ChooseFontFile(const std::string& shipped) {
    return {shipped, 0};
}
