// Small pictures and an offscreen context for the render tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r, g, b, a;
};

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Straight (not premultiplied) pixels, top row first; `alpha` false writes RGB.
void WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<Rgba>& pixels, bool alpha = true);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
