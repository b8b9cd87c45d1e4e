// The one-pass backdrop (two layers of one picture, the upper blended over
// the opaque lower one) composited by the CPU, as its shader draws it. On a
// software rasteriser the frame then only copies these rows in: a fraction
// of what the pass costs run through the shader, pixel by pixel.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/GlPrimitives.h"

// Texels of a rectangle of a picture, blue-first (B, G, R, A), premultiplied,
// top row first.
struct PictureRegion {
    int pictureWidth = 0, pictureHeight = 0; // the whole picture
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> bgra;
    unsigned version = 0; // changed whenever the texels are, so kept rows made from them go

    // Whether it holds every texel a sample inside `src` can read.
    bool Holds(const RectF& src) const;
    // The texels that samples inside `src` can read: `src` widened to whole
    // texels and one more, inside the picture.
    static void Reach(const RectF& src, int pictureWidth, int pictureHeight, int& left, int& top,
                      int& right, int& bottom);
};

// The play area a backdrop is composited for.
struct BackdropArea {
    int width = 0, height = 0;    // drawable pixels
    float scaleX = 1, scaleY = 1; // drawable pixels a game pixel
    bool topRowFirst = false;     // else bottom row first, as GL's rows run
    ColorF under{};               // premultiplied: where the lower picture does not reach
};

// The vector instructions a composite uses: the widest this processor has,
// or fewer (tests hold each against the plain loop).
enum class BackdropVectors { Widest, Sse2, None };

// Fills `out` (the area's blue-first pixels, its rows in the order it asks)
// with the layers of `layers`; `edged` when the upper picture's edges may
// lie inside the area (the lower one's top and bottom edges may, always).
// False, with nothing written, when the region lacks a texel a sample reads
// or either picture's left or right edge lies inside the area: the shader
// draws that one. A picture scaled across is
// sampled as the shader's sampler does, across first, then down.
bool CompositeBackdrop(const PictureRegion& region, const LayeredRecord& layers,
                       const BackdropArea& area, bool edged, uint8_t* out,
                       BackdropVectors vectors = BackdropVectors::Widest);

struct BackdropPlan;
struct ScaledRows;

// The same, the rows shared with a helper thread of its own (where there is
// a second processor): the software rasteriser's threads wait for it anyway,
// and the caller never waits for a helper that has not started.
class BackdropCompositor {
public:
    BackdropCompositor();
    ~BackdropCompositor();
    BackdropCompositor(const BackdropCompositor&) = delete;
    BackdropCompositor& operator=(const BackdropCompositor&) = delete;

    bool Composite(const PictureRegion& region, const LayeredRecord& layers,
                   const BackdropArea& area, bool edged, uint8_t* out);

private:
    void Help();
    void TakeRows(const BackdropPlan& plan, uint8_t* out);

    std::atomic<int> next_{0}; // the next row to take
    std::mutex mutex_;
    std::condition_variable wake_;
    const BackdropPlan* plan_ = nullptr; // the composite posted to the helper
    uint8_t* out_ = nullptr;
    bool posted_ = false, helping_ = false, quit_ = false;
    std::thread helper_;
    // Scaled across, a picture's rows are resampled once and kept: the
    // backdrop only scrolls down, so most of a frame's rows were made for
    // the frames before. The lower picture's, the upper's.
    std::unique_ptr<ScaledRows> scaled_[2];
};
