// Which font file the one text face comes from: the platform's own choice.
#pragma once

#include <string>

struct FontFile {
    std::string file;
    int index = 0; // face in a collection
};

// The face to draw text with, given the path of the font we ship.
FontFile ChooseFontFile(const std::string& shipped);
