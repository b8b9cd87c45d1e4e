// LoadImageFrame over libpng (PNG) and SDL2_image (every other format). The
// file is read once into memory; its format is told from its bytes here, its
// size read from its header and checked, and then only the decoder of that
// format runs, from memory, never one that guesses the format again.
#include "platform/ImageLoad.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/FileRead.h"
#include "platform/Quiet.h"
#include "platform/Scale255.h"

namespace {

enum class Format { Png, Jpeg, Bmp, Tga, Webp, Tiff, Qoi, Pnm, Pcx };

const char* FormatName(Format format) {
    switch (format) {
        case Format::Png:
            return "PNG";
        case Format::Jpeg:
            return "JPEG";
        case Format::Bmp:
            return "BMP";
        case Format::Tga:
            return "TGA";
        case Format::Webp:
            return "WebP";
        case Format::Tiff:
            return "TIFF";
        case Format::Qoi:
            return "QOI";
        case Format::Pnm:
            return "PNM";
        case Format::Pcx:
            return "PCX";
    }
    return "?";
}

// What the header says.
struct Header {
    Format format{};
    uint64_t width = 0, height = 0;
};

// Bounds-checked reads of the file's bytes.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Size() const { return size_; }
    bool Has(size_t at, size_t count) const { return at <= size_ && count <= size_ - at; }
    uint8_t U8(size_t at) const { return Has(at, 1) ? data_[at] : 0; }
    uint32_t Le16(size_t at) const { return U8(at) | U8(at + 1) << 8; }
    uint32_t Be16(size_t at) const { return U8(at) << 8 | U8(at + 1); }
    uint32_t Le32(size_t at) const { return Le16(at) | Le16(at + 2) << 16; }
    uint32_t Be32(size_t at) const { return Be16(at) << 16 | Be16(at + 2); }
    bool Is(size_t at, const char* text) const {
        const size_t n = std::strlen(text);
        return Has(at, n) && std::memcmp(data_ + at, text, n) == 0;
    }
    const uint8_t* Data() const { return data_; }

private:
    const uint8_t* data_;
    size_t size_;
};

bool PngHeader(const Bytes& b, Header& h, std::string& why) {
    if (!b.Has(0, 24) || !b.Is(12, "IHDR")) {
        why = "truncated or corrupt PNG: no image header";
        return false;
    }
    h.width = b.Be32(16);
    h.height = b.Be32(20);
    return true;
}

bool JpegHeader(const Bytes& b, Header& h, std::string& why) {
    // The decoder fills a cut-off JPEG with grey instead of failing, so look
    // for the end-of-image marker near the end first.
    bool ended = false;
    for (size_t i = b.Size() > 32 ? b.Size() - 32 : 0; i + 1 < b.Size(); ++i)
        ended |= b.U8(i) == 0xFF && b.U8(i + 1) == 0xD9;
    if (!ended) {
        why = "truncated JPEG: no end of image";
        return false;
    }
    // Walk the markers up to the first start of frame.
    size_t at = 2;
    for (;;) {
        if (!b.Has(at, 4) || b.U8(at) != 0xFF) {
            why = "truncated or corrupt JPEG: no frame header";
            return false;
        }
        const uint8_t kind = b.U8(at + 1);
        if (kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC) {
            if (!b.Has(at, 9)) {
                why = "truncated JPEG frame header";
                return false;
            }
            h.height = b.Be16(at + 5);
            h.width = b.Be16(at + 7);
            return true;
        }
        at += 2 + b.Be16(at + 2);
    }
}

bool BmpHeader(const Bytes& b, Header& h, std::string& why) {
    if (!b.Has(0, 26)) {
        why = "truncated BMP: no picture header";
        return false;
    }
    if (b.Le32(14) == 12) { // the old OS/2 header: 16-bit sides
        h.width = b.Le16(18);
        h.height = b.Le16(20);
        return true;
    }
    // Sides are signed; a negative height means top row first.
    const auto width = static_cast<int32_t>(b.Le32(18));
    const auto height = static_cast<int32_t>(b.Le32(22));
    if (width < 0 || height == INT32_MIN) {
        why = "corrupt BMP: a negative width";
        return false;
    }
    h.width = static_cast<uint64_t>(width);
    h.height = static_cast<uint64_t>(height < 0 ? -int64_t{height} : height);
    return true;
}

bool WebpHeader(const Bytes& b, Header& h, std::string& why) {
    why = "truncated or corrupt WebP: no picture header";
    if (b.Is(12, "VP8X") && b.Has(0, 30)) {
        h.width = 1 + (b.Le32(24) & 0xFFFFFF);
        h.height = 1 + (b.Le32(27) & 0xFFFFFF);
    } else if (b.Is(12, "VP8L") && b.Has(0, 25) && b.U8(20) == 0x2F) {
        const uint32_t bits = b.Le32(21);
        h.width = 1 + (bits & 0x3FFF);
        h.height = 1 + (bits >> 14 & 0x3FFF);
    } else if (b.Is(12, "VP8 ") && b.Has(0, 30) && b.U8(23) == 0x9D && b.U8(24) == 0x01 &&
               b.U8(25) == 0x2A) {
        h.width = b.Le16(26) & 0x3FFF;
        h.height = b.Le16(28) & 0x3FFF;
    } else {
        return false;
    }
    why.clear();
    return true;
}

bool TiffHeader(const Bytes& b, Header& h, std::string& why) {
    why = "truncated or corrupt TIFF: no picture size";
    const bool little = b.U8(0) == 'I';
    auto u16 = [&](size_t at) { return little ? b.Le16(at) : b.Be16(at); };
    auto u32 = [&](size_t at) { return little ? b.Le32(at) : b.Be32(at); };
    const size_t dir = u32(4);
    if (!b.Has(dir, 2))
        return false;
    const uint32_t entries = u16(dir);
    bool haveWidth = false, haveHeight = false;
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t at = dir + 2 + size_t{i} * 12;
        if (!b.Has(at, 12))
            return false;
        const uint32_t tag = u16(at), type = u16(at + 2);
        // A SHORT value sits in the first two bytes of the value field.
        const uint64_t value = type == 3 ? u16(at + 8) : type == 4 ? u32(at + 8) : UINT64_MAX;
        if (tag == 256)
            h.width = value, haveWidth = true;
        if (tag == 257)
            h.height = value, haveHeight = true;
    }
    if (!haveWidth || !haveHeight)
        return false;
    why.clear();
    return true;
}

// Netpbm: "P1".."P6", then width and height as text, with comments between.
bool PnmHeader(const Bytes& b, Header& h, std::string& why) {
    size_t at = 2;
    auto number = [&](uint64_t& out) {
        for (;;) {
            while (b.Has(at, 1) && std::strchr(" \t\r\n\v\f", b.U8(at)) && b.U8(at))
                ++at;
            if (b.U8(at) != '#')
                break;
            while (b.Has(at, 1) && b.U8(at) != '\n')
                ++at;
        }
        if (!b.Has(at, 1) || b.U8(at) < '0' || b.U8(at) > '9')
            return false;
        out = 0;
        while (b.Has(at, 1) && b.U8(at) >= '0' && b.U8(at) <= '9') {
            out = std::min<uint64_t>(out * 10 + (b.U8(at) - '0'), UINT32_MAX);
            ++at;
        }
        return true;
    };
    if (!number(h.width) || !number(h.height)) {
        why = "truncated or corrupt PNM: no picture size";
        return false;
    }
    return true;
}

// The decoder takes the bytes of a row from the header as a signed number, so
// a row's length is checked against the width here.
bool PcxHeader(const Bytes& b, Header& h, std::string& why) {
    why = "truncated or corrupt PCX: no picture header";
    if (!b.Has(0, 128) || b.Le16(8) < b.Le16(4) || b.Le16(10) < b.Le16(6))
        return false;
    h.width = b.Le16(8) - b.Le16(4) + 1;
    h.height = b.Le16(10) - b.Le16(6) + 1;
    const uint32_t bits = b.U8(3), planes = b.U8(65), rowBytes = b.Le16(66);
    if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || planes < 1 || planes > 4 ||
        rowBytes >= 0x8000 || uint64_t{rowBytes} * 8 < h.width * bits)
        return false;
    why.clear();
    return true;
}

// TGA has no signature: a header whose every field is one the format allows.
bool LooksLikeTga(const Bytes& b) {
    if (!b.Has(0, 18))
        return false;
    const uint8_t mapType = b.U8(1), type = b.U8(2), depth = b.U8(16);
    const bool mapped = type == 1 || type == 9;
    const bool plain = type == 2 || type == 3 || type == 10 || type == 11;
    const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    return depthOk && ((mapped && mapType == 1) || (plain && mapType == 0)) &&
           (b.U8(17) & 0xC0) == 0;
}

// Tells the format from the bytes and reads the size its header gives.
bool ReadHeader(const Bytes& b, Header& h, std::string& why) {
    static const uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.Has(0, 8) && std::memcmp(b.Data(), PngSignature, 8) == 0) {
        h.format = Format::Png;
        return PngHeader(b, h, why);
    }
    if (b.U8(0) == 0xFF && b.U8(1) == 0xD8 && b.U8(2) == 0xFF) {
        h.format = Format::Jpeg;
        return JpegHeader(b, h, why);
    }
    if (b.Is(0, "BM")) {
        h.format = Format::Bmp;
        return BmpHeader(b, h, why);
    }
    // SDL_image's GIF decoder (2.6.3) lets a code table that loops back on
    // itself run its stack over the memory that follows.
    if (b.Is(0, "GIF87a") || b.Is(0, "GIF89a")) {
        why = "a GIF picture, which the game does not read (its decoder is not safe on "
              "damaged files): use PNG";
        return false;
    }
    if (b.Is(0, "RIFF") && b.Is(8, "WEBP")) {
        h.format = Format::Webp;
        return WebpHeader(b, h, why);
    }
    if ((b.Is(0, "II") && b.U8(2) == 42 && b.U8(3) == 0) ||
        (b.Is(0, "MM") && b.U8(2) == 0 && b.U8(3) == 42)) {
        h.format = Format::Tiff;
        return TiffHeader(b, h, why);
    }
    if (b.Is(0, "qoif")) {
        h.format = Format::Qoi;
        if (!b.Has(0, 14)) {
            why = "truncated QOI: no picture header";
            return false;
        }
        h.width = b.Be32(4);
        h.height = b.Be32(8);
        return true;
    }
    if (b.U8(0) == 'P' && b.U8(1) >= '1' && b.U8(1) <= '6') {
        h.format = Format::Pnm;
        return PnmHeader(b, h, why);
    }
    if (b.U8(0) == 0x0A && b.U8(2) == 1 && b.U8(1) <= 5) {
        h.format = Format::Pcx;
        return PcxHeader(b, h, why);
    }
    if (LooksLikeTga(b)) {
        h.format = Format::Tga;
        h.width = b.Le16(12);
        h.height = b.Le16(14);
        return true;
    }
    why = "not a picture the game reads (PNG, JPEG, BMP, TGA, WebP, TIFF, QOI, PNM or PCX)";
    return false;
}

bool SizeAllowed(uint64_t width, uint64_t height) {
    return width <= MaxPictureSide && height <= MaxPictureSide &&
           width * height * 4 <= MaxPicturePixelBytes;
}

// libpng straight from memory: a chunk running past the end of the file is a
// read error here, where a stream reader that ignores short reads loops.
struct PngSource {
    const uint8_t* data;
    size_t size, at;
    char error[200];
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->at)
        png_error(png, "the file ends inside a chunk");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

[[noreturn]] void PngFailed(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->error, sizeof source->error, "%s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {} // the game prints its own line

// A large picture's memory, taken in 2 MiB pages where the system allows
// it: first touching 23 MB a 4 KiB page at a time costs about a third of
// what inflating the picture does.
void ReserveLarge(std::vector<uint8_t>& bytes, size_t size) {
    bytes.reserve(size);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t Huge = uintptr_t{2} << 20;
    const auto start = reinterpret_cast<uintptr_t>(bytes.data());
    const uintptr_t lo = (start + Huge - 1) & ~(Huge - 1), hi = (start + size) & ~(Huge - 1);
    if (hi > lo)
        madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_HUGEPAGE); // a hint: failing is fine
#endif
}

// Straight RGBA rows, 8 bits a channel, as the other decoders give them.
bool DecodePng(const uint8_t* data, size_t size, ImageFrame& frame, std::string& why) {
    PngSource source{data, size, 0, {}};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, &PngFailed, &PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        why = "cannot decode: out of memory";
        return false;
    }
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        why = std::string("cannot decode: ") + source.error;
        frame = {};
        return false;
    }
    png_set_read_fn(png, &source, &PngRead);
#ifdef PNG_IGNORE_ADLER32
    // Every chunk's CRC is still checked, the picture data's included; the
    // stream's own checksum over the inflated bytes would only repeat that.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_set_user_limits(png, MaxPictureSide, MaxPictureSide);
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 4)
        png_error(png, "unexpected pixel layout");
    frame.width = static_cast<int>(width);
    frame.height = static_cast<int>(height);
    ReserveLarge(frame.pixels, size_t{width} * height * 4);
    frame.pixels.assign(size_t{width} * height * 4, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = &frame.pixels[size_t{y} * width * 4];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// SDL_image's decoders allocate through SDL. While one runs on this thread,
// no single allocation may exceed what a picture within the caps needs: a
// decoder that trusts some other field than the header checked here then
// fails for want of memory instead of taking gigabytes.
constexpr size_t MaxDecoderAllocation = MaxPicturePixelBytes + (1u << 20);
thread_local bool DecoderCapped = false;
SDL_malloc_func RealMalloc;
SDL_calloc_func RealCalloc;
SDL_realloc_func RealRealloc;
SDL_free_func RealFree;

void* CappedMalloc(size_t size) {
    return DecoderCapped && size > MaxDecoderAllocation ? nullptr : RealMalloc(size);
}
void* CappedCalloc(size_t count, size_t size) {
    if (DecoderCapped && size && count > MaxDecoderAllocation / size)
        return nullptr;
    return RealCalloc(count, size);
}
void* CappedRealloc(void* memory, size_t size) {
    return DecoderCapped && size > MaxDecoderAllocation ? nullptr : RealRealloc(memory, size);
}

// The real functions stay underneath, so memory from before still frees.
void CapDecoderAllocations() {
    static const bool installed = [] {
        SDL_GetMemoryFunctions(&RealMalloc, &RealCalloc, &RealRealloc, &RealFree);
        return SDL_SetMemoryFunctions(&CappedMalloc, &CappedCalloc, &CappedRealloc, RealFree) == 0;
    }();
    (void)installed;
}

SDL_Surface* DecodeWithSdl(Format format, SDL_RWops* rw) {
    switch (format) {
        case Format::Jpeg:
            return IMG_LoadJPG_RW(rw);
        case Format::Bmp:
            return IMG_LoadBMP_RW(rw);
        case Format::Tga:
            return IMG_LoadTGA_RW(rw);
        case Format::Webp:
            return IMG_LoadWEBP_RW(rw);
        case Format::Tiff:
            return IMG_LoadTIF_RW(rw);
        case Format::Qoi:
            return IMG_LoadQOI_RW(rw);
        case Format::Pnm:
            return IMG_LoadPNM_RW(rw);
        case Format::Pcx:
            return IMG_LoadPCX_RW(rw);
        case Format::Png:
            break;
    }
    return nullptr;
}

bool DecodeOther(Format format, const Header& header, const uint8_t* data, size_t size,
                 ImageFrame& frame, std::string& why) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) {
        why = std::string("cannot decode: ") + SDL_GetError();
        return false;
    }
    SDL_ClearError();
    CapDecoderAllocations();
    StderrCapture chatter;
    DecoderCapped = true;
    SDL_Surface* decoded = DecodeWithSdl(format, rw);
    DecoderCapped = false;
    const std::string said = chatter.Finish();
    SDL_RWclose(rw);
    if (!decoded) {
        std::string error = IMG_GetError();
        if (error.empty())
            error = said.empty() ? "the decoder gave up" : said;
        why = "cannot decode: " + error;
        return false;
    }
    const auto w = static_cast<uint64_t>(decoded->w), h = static_cast<uint64_t>(decoded->h);
    if (w != header.width || h != header.height) {
        SDL_FreeSurface(decoded);
        why = "decoded size differs from the header's";
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) {
        why = std::string("cannot convert to RGBA: ") + SDL_GetError();
        return false;
    }
    frame.width = rgba->w;
    frame.height = rgba->h;
    frame.pixels.resize(size_t(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&frame.pixels[size_t(y) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                    size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

void Premultiply(ImageFrame& frame) {
    uint8_t* p = frame.pixels.data();
    const size_t bytes = frame.pixels.size() / 4 * 4;
    size_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Alpha is scaled by 255, which keeps it as it is.
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i full = _mm_and_si128(alphaLanes, _mm_set1_epi16(255));
    auto two = [&](__m128i c) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
        return Scale255(c, _mm_or_si128(_mm_andnot_si128(alphaLanes, a), full));
    };
    for (; x + 16 <= bytes; x += 16) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
        const __m128i lo = two(_mm_unpacklo_epi8(four, zero));
        const __m128i hi = two(_mm_unpackhi_epi8(four, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < bytes; x += 4)
        for (int c = 0; c < 3; ++c)
            p[x + c] = static_cast<uint8_t>(Scale255(p[x + c], p[x + 3]));
}

} // namespace

bool DecodeImage(const uint8_t* data, size_t size, ImageFrame& frame, std::string& why) {
    frame = {};
    const Bytes bytes(data, size);
    Header header;
    if (!ReadHeader(bytes, header, why))
        return false;
    const char* name = FormatName(header.format);
    if (header.width == 0 || header.height == 0) {
        why = std::string("the ") + name + " picture has no pixels";
        return false;
    }
    if (!SizeAllowed(header.width, header.height)) {
        why = std::string("the ") + name + " picture is " + std::to_string(header.width) + " x " +
              std::to_string(header.height) + " pixels, more than the " +
              std::to_string(MaxPictureSide) + " a side or 256 MiB that a picture may have";
        return false;
    }
    const bool decoded = header.format == Format::Png
                             ? DecodePng(data, size, frame, why)
                             : DecodeOther(header.format, header, data, size, frame, why);
    if (!decoded)
        return false;
    Premultiply(frame);
    return true;
}

void LoadImageFrame(const std::string& name, ImageFrame& frame, std::string& reason) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(path, MaxPictureFileBytes, bytes, why) ||
        !DecodeImage(bytes.data(), bytes.size(), frame, why)) {
        reason = path + ": " + why;
        throw -1;
    }
}
