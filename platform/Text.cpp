#include "platform/Text.h"

#include "platform/FontFile.h"
#include "platform/Utf8Path.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>

namespace {

std::string DataFolder;

// fonts/ of the data folder, else fonts/ beside the program (a build's bin/).
std::string ShippedFont() {
    const std::string name = "fonts/" VX_FONT_FILE_NAME;
    std::error_code ec;
    if (std::filesystem::is_regular_file(Utf8Path(DataFolder + name), ec))
        return DataFolder + name;
    if (char* base = SDL_GetBasePath()) {
        std::string beside = base + name;
        SDL_free(base);
        if (std::filesystem::is_regular_file(Utf8Path(beside), ec))
            return beside;
    }
    return DataFolder + name; // fails to open with its own name
}

} // namespace

void SetTextDataFolder(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    DataFolder = std::move(folder);
}

std::unique_ptr<TextFace> TextFace::Open(int pixelSize, std::string& error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("SDL_ttf cannot start: ") + TTF_GetError();
        return nullptr;
    }
    const FontFile chosen = ChooseFontFile(ShippedFont());
    const std::string& file = chosen.file;
    const int index = chosen.index;
    std::unique_ptr<TextFace> face(new TextFace);
    face->font_ = TTF_OpenFontIndex(file.c_str(), pixelSize, index);
    if (!face->font_) {
        error = file + ": cannot open font face " + std::to_string(index) + ": " + TTF_GetError();
        return nullptr;
    }
    face->file_ = file;
    face->pixelSize_ = pixelSize;
    return face;
}

TextFace::~TextFace() {
    if (font_)
        TTF_CloseFont(font_);
}

bool TextFace::SetPixelSize(int pixelSize) {
    if (pixelSize == pixelSize_)
        return true;
    if (TTF_SetFontSize(font_, pixelSize) != 0)
        return false;
    pixelSize_ = pixelSize;
    return true;
}

void TextFace::Render(std::string_view utf8, TextImage& image) {
    image.lineHeight = TTF_FontLineSkip(font_);
    const int glyphHeight = TTF_FontHeight(font_);
    std::vector<SDL_Surface*> surfaces;
    std::string line;
    size_t start = 0;
    for (;;) {
        size_t end = utf8.find('\n', start);
        line.assign(utf8.substr(start, end == std::string_view::npos ? end : end - start));
        SDL_Surface* s = line.empty() ? nullptr
                                      : TTF_RenderUTF8_Blended(font_, line.c_str(),
                                                               SDL_Color{255, 255, 255, 255});
        surfaces.push_back(s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr);
        SDL_FreeSurface(s);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    image.lines.clear();
    image.width = 1;
    for (size_t i = 0; i < surfaces.size(); ++i) {
        const int w = surfaces[i] ? surfaces[i]->w : 0;
        image.lines.push_back(TextLine{static_cast<int>(i) * image.lineHeight, w});
        image.width = std::max(image.width, w);
    }
    int height = 0;
    for (size_t i = 0; i < surfaces.size(); ++i)
        height = std::max(height, image.lines[i].top +
                                      std::max(glyphHeight, surfaces[i] ? surfaces[i]->h : 0));
    image.height = std::max(height, 1);
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
    for (size_t i = 0; i < surfaces.size(); ++i) {
        SDL_Surface* s = surfaces[i];
        if (!s)
            continue;
        SDL_LockSurface(s);
        for (int y = 0; y < s->h && image.lines[i].top + y < image.height; ++y) {
            const uint8_t* src = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            uint8_t* dst =
                &image.pixels[(static_cast<size_t>(image.lines[i].top + y) * image.width) * 4];
            for (int x = 0; x < s->w; ++x) {
                const uint8_t a = src[x * 4 + 3];
                dst[x * 4 + 0] = dst[x * 4 + 1] = dst[x * 4 + 2] = dst[x * 4 + 3] = a;
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
}
