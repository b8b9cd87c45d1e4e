// An OpenGL 3.3 core context with no window, drawing into a framebuffer
// object: for rendering frames to files and for the benchmark.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OffscreenContext {
public:
    // Made current at once. Null and the reason when no usable GL is found.
    static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string& error);
    ~OffscreenContext();

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Makes the context current and binds its framebuffer for drawing.
    void Bind();
    // RGBA8 pixels, top row first (flipped from GL's bottom-up order).
    void ReadPixels(std::vector<uint8_t>& rgba);

private:
    struct Impl;
    OffscreenContext() = default;
    std::unique_ptr<Impl> impl_;
    int width_ = 0, height_ = 0;
};
