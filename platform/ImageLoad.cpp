// LoadImageFrame over SDL2_image. The picture's size is read from its header
// and checked before the decoder allocates anything.
#include "platform/ImageLoad.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

constexpr uint32_t MaxSide = 16384;
constexpr uint64_t MaxPixelBytes = 256ull << 20;

uint32_t Big16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] << 8 | p[1]);
}
uint32_t Big32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The size a PNG or JPEG header announces. False with the reason otherwise.
bool ReadHeaderSize(SDL_RWops* rw, uint32_t& width, uint32_t& height, std::string& why) {
    uint8_t head[24];
    const size_t got = SDL_RWread(rw, head, 1, sizeof head);
    static const uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got >= 8 && std::memcmp(head, PngSignature, 8) == 0) {
        if (got < sizeof head || std::memcmp(head + 12, "IHDR", 4) != 0) {
            why = "truncated or corrupt PNG: no image header";
            return false;
        }
        width = Big32(head + 16);
        height = Big32(head + 20);
        return true;
    }
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        // The decoder fills a cut-off JPEG with grey instead of failing, so
        // look for the end-of-image marker near the end first.
        uint8_t tail[32];
        const Sint64 size = SDL_RWsize(rw);
        const Sint64 from = std::max<Sint64>(0, size - static_cast<Sint64>(sizeof tail));
        const size_t tailBytes = SDL_RWseek(rw, from, RW_SEEK_SET) < 0
                                     ? 0
                                     : SDL_RWread(rw, tail, 1, static_cast<size_t>(size - from));
        bool ended = false;
        for (size_t i = 0; i + 1 < tailBytes; ++i)
            ended |= tail[i] == 0xFF && tail[i + 1] == 0xD9;
        if (!ended) {
            why = "truncated JPEG: no end of image";
            return false;
        }
        // Walk the markers up to the first start-of-frame.
        Sint64 at = 2;
        for (;;) {
            uint8_t m[9];
            if (SDL_RWseek(rw, at, RW_SEEK_SET) < 0 || SDL_RWread(rw, m, 1, 4) != 4 ||
                m[0] != 0xFF) {
                why = "truncated or corrupt JPEG: no frame header";
                return false;
            }
            const uint8_t kind = m[1];
            const bool startOfFrame =
                kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC;
            if (startOfFrame) {
                if (SDL_RWread(rw, m + 4, 1, 5) != 5) {
                    why = "truncated JPEG frame header";
                    return false;
                }
                height = Big16(m + 5);
                width = Big16(m + 7);
                return true;
            }
            at += 2 + Big16(m + 2);
        }
    }
    why = "not a PNG or JPEG picture";
    return false;
}

} // namespace

void LoadImageFrame(const std::string& name, ImageFrame& frame, std::string& reason) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    auto fail = [&](const std::string& why) {
        reason = path + ": " + why;
        throw -1;
    };
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        fail("cannot open: it is a folder");
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw)
        fail(std::string("cannot open: ") + SDL_GetError());
    uint32_t width = 0, height = 0;
    std::string why;
    const bool sized = ReadHeaderSize(rw, width, height, why);
    if (sized && (width == 0 || height == 0)) {
        why = "the picture has no pixels";
    } else if (sized && (width > MaxSide || height > MaxSide ||
                         uint64_t{width} * height * 4 > MaxPixelBytes)) {
        why = "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels, more than the " + std::to_string(MaxSide) +
              " a side or 256 MiB that a picture may have";
    }
    if (!why.empty()) {
        SDL_RWclose(rw);
        fail(why);
    }
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    SDL_Surface* decoded = IMG_Load_RW(rw, 1);
    if (!decoded)
        fail(std::string("cannot decode: ") + IMG_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba)
        fail(std::string("cannot convert to RGBA: ") + SDL_GetError());
    if (static_cast<uint32_t>(rgba->w) != width || static_cast<uint32_t>(rgba->h) != height) {
        SDL_FreeSurface(rgba);
        fail("decoded size differs from the header's");
    }
    frame.width = rgba->w;
    frame.height = rgba->h;
    frame.pixels.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const uint8_t* src = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        uint8_t* dst = &frame.pixels[static_cast<size_t>(y) * rgba->w * 4];
        for (int x = 0; x < rgba->w * 4; x += 4) {
            const unsigned a = src[x + 3];
            for (int c = 0; c < 3; ++c)
                dst[x + c] = static_cast<uint8_t>((src[x + c] * a + 127) / 255);
            dst[x + 3] = static_cast<uint8_t>(a);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
}
