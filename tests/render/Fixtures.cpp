/*
 * Gives tests a throwaway folder and moves files to and from disk: pictures written as PNG by way
 * of an SDL surface, and raw bytes both ways. The PNG writer reports failures through gtest rather
 * than to its caller, which carries on.
 */
#include "Fixtures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>

TempFolder::TempFolder() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() /
            ("vx_render_" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // With an error code a failed removal does not throw, which in a destructor would end the
    // program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<Rgba>& pixels, bool alpha) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
        0, width, height, alpha ? 32 : 24, alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are stepped by pitch because SDL may pad them: three RGB pixels are 9 bytes in
            // a row of 12.
            uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * (alpha ? 4 : 3);
            const Rgba& c = pixels[static_cast<size_t>(y * width + x)];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
            if (alpha)
                p[3] = c.a;
        }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}
