/*
 * Loads a font file into memory and turns UTF-8 text into one coverage image. TextFace::Open
 * passes ShippedFont's path through ChooseFontFile to OpenFile, which reads the bytes and opens
 * the font over them. Render cuts the text at newlines, has WrapParagraph break long paragraphs by
 * measuring runs with Width, draws each line to its own surface and then copies the surfaces'
 * alpha into the image. DataFolder is shared by all faces and read at each Open, so a later change
 * does not affect faces already open.
 */
#include "platform/Text.h"

#include "platform/FileRead.h"
#include "platform/FontFile.h"
#include "platform/Utf8Path.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// The largest font collections of a system run to some tens of megabytes.
constexpr uint64_t MaxFontFileBytes = 100ull << 20;

// Either empty or ending in a slash, which SetTextDataFolder sees to, so names can be appended
// directly.
std::string DataFolder;

// fonts/ of the data folder, else fonts/ beside the program (a build's bin/).
std::string ShippedFont() {
    const std::string name = "fonts/" VX_FONT_FILE_NAME;
    std::error_code ec;
    if (std::filesystem::is_regular_file(Utf8Path(DataFolder + name), ec))
        return DataFolder + name;
    // SDL hands over ownership of this string, which ends in a separator; it can be null, and then
    // only the data folder counts.
    if (char* base = SDL_GetBasePath()) {
        std::string beside = base + name;
        SDL_free(base);
        if (std::filesystem::is_regular_file(Utf8Path(beside), ec))
            return beside;
    }
    return DataFolder + name; // fails to open with its own name
}

// One code point from `text` at `at`; moves `at` past it. Bad bytes count as
// one character each.
char32_t NextCodePoint(std::string_view text, size_t& at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits give the sequence length: 0xE3 >> 4 is 14, so 3 bytes. A stray
    // continuation byte such as 0x81 matches no row and gets 1.
    const int length = c < 0x80         ? 1
                       : (c >> 5) == 6  ? 2
                       : (c >> 4) == 14 ? 3
                       : (c >> 3) == 30 ? 4
                                        : 1;
    if (length == 1 || at + length > text.size()) {
        ++at;
        return c;
    }
    // The mask keeps the lead byte's payload: 0x0F for 3 bytes. E3 81 82 gives 3, then 0xC1, then
    // 0x3042.
    char32_t cp = c & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        cp = cp << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    at += length;
    return cp;
}

// Kana and fullwidth forms count too. Hangul syllables (from U+AC00) lie outside these ranges, so
// Korean text breaks at spaces.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// No line starts with these: closing marks, small kana, the long vowel mark.
bool NoBreakBefore(char32_t c) {
    static constexpr std::u32string_view Closing = U"、。，．・：；？！ー」』）】〕〉》〗〙〟ゝゞヽ"
                                                   U"ヾぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"
                                                   U"）］｝｠｡｣､･";
    return Closing.find(c) != std::u32string_view::npos;
}

// No line ends with these opening marks.
bool NoBreakAfter(char32_t c) {
    static constexpr std::u32string_view Opening = U"「『（【〔〈《〖〘〝（［｛｟｢";
    return Opening.find(c) != std::u32string_view::npos;
}

std::string_view TrimEndSpaces(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

// Greedy: each outer pass emits one line, then rescans from where the next begins. The lines are
// views into `text`, which must outlive them.
std::vector<std::string_view> WrapParagraph(std::string_view text, int maxWidth,
                                            const std::function<int(std::string_view)>& width) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        // The break that fits last: where the line ends and where the next begins.
        size_t breakEnd = 0, breakNext = 0;
        size_t at = start;
        char32_t previous = 0;
        bool wrapped = false;
        while (at < text.size()) {
            const size_t here = at;
            const char32_t c = NextCodePoint(text, at);
            // The break lies before `c` and drops nothing, so both ends are the same. It is
            // recorded before the width test, so a character that overflows can itself open the
            // next line.
            if (here > start && IsCjk(previous) && IsCjk(c) && !NoBreakBefore(c) &&
                !NoBreakAfter(previous)) {
                breakEnd = breakNext = here;
            }
            // Only the first space of a run sets the break: in "ab  cd" the line ends at 2 and the
            // next starts at 4. Spaces opening a line set none, which would leave an empty line.
            if (c == ' ' && previous != ' ' && here > start) {
                size_t next = at;
                while (next < text.size() && text[next] == ' ')
                    ++next;
                breakEnd = here;
                breakNext = next;
            }
            previous = c;
            // With one unit per character and a width of 5, "abc defg" overflows at "abc de" and
            // breaks after "abc". With no break recorded yet the scan goes on, so an overlong word
            // ends at the first break after it.
            if (width(TrimEndSpaces(text.substr(start, at - start))) > maxWidth &&
                breakEnd > start) {
                lines.push_back(text.substr(start, breakEnd - start));
                start = breakNext;
                wrapped = true;
                break;
            }
        }
        if (!wrapped) {
            lines.push_back(TrimEndSpaces(text.substr(start)));
            break;
        }
    }
    // Happens only for empty text, which still counts as one line.
    if (lines.empty())
        lines.push_back(text);
    return lines;
}

void SetTextDataFolder(std::string folder) {
    // An empty folder must stay empty: adding a slash would turn the current folder into the root.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    DataFolder = std::move(folder);
}

std::unique_ptr<TextFace> TextFace::Open(int pixelSize, std::string& error) {
    const FontFile chosen = ChooseFontFile(ShippedFont());
    return OpenFile(chosen.file, chosen.index, pixelSize, error);
}

std::unique_ptr<TextFace> TextFace::OpenFile(const std::string& file, int index, int pixelSize,
                                             std::string& error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("SDL_ttf cannot start: ") + TTF_GetError();
        return nullptr;
    }
    std::unique_ptr<TextFace> face(new TextFace);
    // Read as every data file is (never blocking on a FIFO, a regular file of
    // a bounded size); the face reads its glyphs from these bytes.
    std::string why;
    if (!ReadWholeFile(file, MaxFontFileBytes, face->bytes_, why)) {
        error = file + ": " + why;
        return nullptr;
    }
    // SDL does not copy these bytes, so bytes_ must stay unchanged while the font is open. The
    // file size cap keeps the cast to int in range.
    SDL_RWops* rw = SDL_RWFromConstMem(face->bytes_.data(), static_cast<int>(face->bytes_.size()));
    // The 1 gives `rw` to SDL_ttf, which closes it even when opening fails.
    face->font_ = rw ? TTF_OpenFontIndexRW(rw, 1, pixelSize, index) : nullptr;
    if (!face->font_) {
        error = file + ": cannot open font face " + std::to_string(index) + ": " + TTF_GetError();
        return nullptr;
    }
    face->file_ = file;
    face->index_ = index;
    face->pixelSize_ = pixelSize;
    return face;
}

// The font is closed here, before the members are destroyed, so bytes_ outlives it. font_ is null
// when OpenFile gave up early.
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

// SDL_ttf needs a terminated string, which a view is not, hence the copy. A failed measurement
// counts as 0.
int TextFace::Width(std::string_view utf8) {
    const std::string line(utf8);
    int w = 0, h = 0;
    return TTF_SizeUTF8(font_, line.c_str(), &w, &h) == 0 ? w : 0;
}

void TextFace::Render(std::string_view utf8, TextImage& image, int wrapWidth) {
    image.lineHeight = TTF_FontLineSkip(font_);
    const int glyphHeight = TTF_FontHeight(font_);
    std::vector<std::string_view> lines;
    // A final '\n' adds an empty last line, and empty text gives one line.
    for (size_t start = 0;;) {
        const size_t end = utf8.find('\n', start);
        const std::string_view paragraph =
            utf8.substr(start, end == std::string_view::npos ? end : end - start);
        if (wrapWidth > 0 && !paragraph.empty()) {
            for (std::string_view line : WrapParagraph(
                     paragraph, wrapWidth, [this](std::string_view t) { return Width(t); }))
                lines.push_back(line);
        } else {
            lines.push_back(paragraph);
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    std::vector<SDL_Surface*> surfaces;
    std::string line;
    for (std::string_view text : lines) {
        line.assign(text);
        // An empty or failed line keeps a null entry, so surfaces and lines share their indexes.
        SDL_Surface* s = line.empty() ? nullptr
                                      : TTF_RenderUTF8_Blended(font_, line.c_str(),
                                                               SDL_Color{255, 255, 255, 255});
        // RGBA32 fixes the byte order as R, G, B, A on any machine; the copy below relies on alpha
        // being byte 3.
        surfaces.push_back(s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr);
        SDL_FreeSurface(s);
    }
    image.lines.clear();
    image.width = 1;
    for (size_t i = 0; i < surfaces.size(); ++i) {
        const int w = surfaces[i] ? surfaces[i]->w : 0;
        image.lines.push_back(TextLine{static_cast<int>(i) * image.lineHeight, w});
        image.width = std::max(image.width, w);
    }
    // A line's glyphs can be taller than the line spacing: with a spacing of 60 and glyphs of 66,
    // three lines need 120 + 66 = 186 rows.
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
            // Surface rows are `pitch` bytes apart, which can exceed 4 * w, while the image's rows
            // are packed.
            const uint8_t* src = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            uint8_t* dst =
                &image.pixels[(static_cast<size_t>(image.lines[i].top + y) * image.width) * 4];
            for (int x = 0; x < s->w; ++x) {
                // The text is drawn white, so alpha alone holds the coverage; premultiplied, a
                // coverage of 128 is 128 in all four channels.
                const uint8_t a = src[x * 4 + 3];
                dst[x * 4 + 0] = dst[x * 4 + 1] = dst[x * 4 + 2] = dst[x * 4 + 3] = a;
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
}
