#include "platform/Text.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace {

// The heaviest weight installed with Japanese coverage: fontconfig picks the
// nearest weight to black among the faces that cover the language.
bool FindFace(std::string& file, int& index, std::string& error) {
    if (!FcInit()) {
        error = "fontconfig cannot start";
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BLACK);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* path = nullptr;
    if (!match || FcPatternGetString(match, FC_FILE, 0, &path) != FcResultMatch) {
        if (match)
            FcPatternDestroy(match);
        error = "fontconfig finds no font";
        return false;
    }
    file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    FcPatternDestroy(match);
    return true;
}

} // namespace

std::unique_ptr<TextFace> TextFace::Open(int pixelSize, std::string& error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("SDL_ttf cannot start: ") + TTF_GetError();
        return nullptr;
    }
    std::string file;
    int index = 0;
    if (!FindFace(file, index, error))
        return nullptr;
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
