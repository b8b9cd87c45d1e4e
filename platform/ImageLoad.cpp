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
#include "platform/ImageHeader.h"
#include "platform/Quiet.h"
#include "platform/Scale255.h"

namespace {

using namespace imagefile;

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

// SDL_image hands a CMYK JPEG over as its four channels taken for yellow,
// magenta, cyan and black in the places of red, green, blue and alpha. The
// values are inverted as Adobe's files store them (255 is no ink), which is
// how libjpeg-turbo's own conversion reads them too.
void CmykToRgb(ImageFrame& frame) {
    uint8_t* p = frame.pixels.data();
    for (size_t x = 0; x + 4 <= frame.pixels.size(); x += 4) {
        const unsigned y = p[x], m = p[x + 1], c = p[x + 2], k = p[x + 3];
        p[x] = static_cast<uint8_t>((c * k + 127) / 255);
        p[x + 1] = static_cast<uint8_t>((m * k + 127) / 255);
        p[x + 2] = static_cast<uint8_t>((y * k + 127) / 255);
        p[x + 3] = 255;
    }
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
    if (header.cmyk)
        CmykToRgb(frame);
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

// What each decoder hands over: libtiff's RGBA reader premultiplies the
// colours itself (it scales straight alpha and keeps premultiplied alpha as
// stored); libpng and SDL_image's other decoders give straight alpha.
bool ArrivesPremultiplied(Format format) {
    return format == Format::Tiff;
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
    if (!DataComplete(bytes, header, why))
        return false;
    const bool decoded = header.format == Format::Png
                             ? DecodePng(data, size, frame, why)
                             : DecodeOther(header.format, header, data, size, frame, why);
    if (!decoded)
        return false;
    if (!ArrivesPremultiplied(header.format))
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
