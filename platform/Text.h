// The one text face of the game (platform/FontFile.h chooses it), rasterised
// with SDL2_ttf into coverage images, one per text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TextLine {
    int top = 0;   // row of the line in the image
    int width = 0; // its advance width in pixels
};

// A text rasterised once: premultiplied white RGBA, lines stacked at the
// face's line spacing, each starting at column 0.
struct TextImage {
    int width = 0, height = 0;
    int lineHeight = 0;
    std::vector<uint8_t> pixels;
    std::vector<TextLine> lines;
};

// The data folder whose fonts/ holds the font we ship; "" (the default) is
// the current folder. Set before the first face is opened.
void SetTextDataFolder(std::string folder);

class TextFace {
public:
    // The face at `pixelSize` pixels to the em. Null and the reason when the
    // font cannot be opened.
    static std::unique_ptr<TextFace> Open(int pixelSize, std::string& error);
    ~TextFace();

    const std::string& File() const { return file_; }
    int PixelSize() const { return pixelSize_; }
    bool SetPixelSize(int pixelSize);
    // Lines separated by '\n'; an empty line keeps its height.
    void Render(std::string_view utf8, TextImage& image);

private:
    TextFace() = default;
    struct _TTF_Font* font_ = nullptr;
    std::string file_;
    int pixelSize_ = 0;
};
