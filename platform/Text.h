// The one text face of the game (platform/FontFile.h chooses it), rasterised
// with SDL2_ttf into coverage images, one per text.
#pragma once

#include <cstdint>
#include <functional>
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

// The game's one text size, in pixels to the em at a scale of 1.
constexpr int GameTextPixels = 56;

// The lines of one paragraph (no '\n') wrapped to `maxWidth` pixels, as the
// text layout wraps: each line breaks at the last opportunity that still
// fits, a space (which hangs at the line's end and is dropped) or between two
// CJK characters (not before closing or after opening punctuation). A word
// wider than the width stays whole. `width` measures a run of text.
std::vector<std::string_view> WrapParagraph(std::string_view utf8, int maxWidth,
                                            const std::function<int(std::string_view)>& width);

class TextFace {
public:
    // The face at `pixelSize` pixels to the em. Null and the reason when the
    // font cannot be opened.
    static std::unique_ptr<TextFace> Open(int pixelSize, std::string& error);
    // Face `index` of the font file `file`; the file stays open while the face lives.
    static std::unique_ptr<TextFace> OpenFile(const std::string& file, int index, int pixelSize,
                                              std::string& error);
    ~TextFace();

    const std::string& File() const { return file_; }
    int Index() const { return index_; }
    int PixelSize() const { return pixelSize_; }
    bool SetPixelSize(int pixelSize);
    // Lines separated by '\n'; an empty line keeps its height. With a
    // `wrapWidth` above 0, each wider line is wrapped to it (WrapParagraph).
    void Render(std::string_view utf8, TextImage& image, int wrapWidth = 0);
    // The advance width of one line of text, in pixels.
    int Width(std::string_view utf8);

private:
    TextFace() = default;
    std::vector<uint8_t> bytes_; // the file, read by the font while it is open
    struct _TTF_Font* font_ = nullptr;
    std::string file_;
    int index_ = 0;
    int pixelSize_ = 0;
};
