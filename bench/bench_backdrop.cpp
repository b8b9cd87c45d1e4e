// The backdrop's two layers composited on the processor, one thread, on the
// shipped picture where the stage puts them: the part of a software-GL
// frame the renderer itself computes. One benchmark for each vector width.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/AssetTable.h"
#include "platform/Backdrop.h"
#include "platform/ImageLoad.h"

namespace {

const std::filesystem::path Root = std::filesystem::path(__FILE__).parent_path().parent_path();

// The whole picture, as the renderer reads it back: blue first.
bool LoadRegion(PictureRegion& region) {
    ImageFrame frame;
    std::string reason;
    try {
        LoadImageFrame((Root / "assets" / BackgroundFile.path).string(), frame, reason);
    } catch (int) {
        std::fprintf(stderr, "bench_backdrop: %s\n", reason.c_str());
        return false;
    }
    region.pictureWidth = region.width = frame.width;
    region.pictureHeight = region.height = frame.height;
    region.bgra = frame.pixels;
    for (size_t i = 0; i < region.bgra.size(); i += 4)
        std::swap(region.bgra[i], region.bgra[i + 2]);
    return true;
}

void Composite(benchmark::State& state, BackdropVectors vectors) {
    static PictureRegion region;
    if (region.bgra.empty() && !LoadRegion(region)) {
        state.SkipWithError("no picture");
        return;
    }
    // Both layers part-way through their scroll, as on a busy frame.
    const float far = 301.37f, near = 602.74f;
    const LayeredRecord layers{RectF{0, far - 768, 600, far + 768}, FarLayerSource,
                               RectF{0, near - 768, 600, near + 768}, NearLayerSource};
    const BackdropArea area{600, 720, 1, 1, false};
    std::vector<uint8_t> out(static_cast<size_t>(area.width) * area.height * 4);
    for (auto _ : state) {
        if (!CompositeBackdrop(region, layers, area, false, out.data(), vectors)) {
            state.SkipWithError("composite refused");
            return;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * area.width * area.height);
}

} // namespace

BENCHMARK_CAPTURE(Composite, widest, BackdropVectors::Widest)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Composite, sse2, BackdropVectors::Sse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Composite, plain, BackdropVectors::None)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
