// vx_assetgen ASSET_DIR [DOCS_DIR]: draws images/back01.png and
// images/jiki1.png, synthesises the six sounds into sound/, and, given a
// second folder, writes the previews there. The same build always writes
// the same bytes: fixed seeds, no clock, nothing read from outside.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "Backdrop.h"
#include "Canvas.h"
#include "Mp3.h"
#include "Preview.h"
#include "Sheet.h"
#include "Sounds.h"

namespace {

void Report(const char* name, const Stereo& s) {
    const double seconds = double(s.size()) / kRate;
    const double peak = 20 * std::log10(std::max(Peak(s), 1e-9));
    // Integrated loudness needs at least one 400 ms block.
    if (seconds >= 0.4)
        std::printf("  %-10s %6.2f s  %6.1f LUFS  peak %5.1f dBFS\n", name, seconds,
                    IntegratedLoudness(s), peak);
    else
        std::printf("  %-10s %6.2f s             peak %5.1f dBFS\n", name, seconds, peak);
}

void Sound(const std::string& dir, const char* file, const Stereo& pcm) {
    Report(file, pcm);
    WriteFile(dir + "/" + file, EncodeMp3(pcm, 128));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: vx_assetgen ASSET_DIR [DOCS_DIR]\n");
        return 2;
    }
    try {
        namespace fs = std::filesystem;
        const std::string assets = argv[1];
        fs::create_directories(assets + "/images");
        fs::create_directories(assets + "/sound");

        std::printf("pictures\n");
        cairo_surface_t* back = DrawBackdrop();
        WritePng(back, assets + "/images/back01.png");
        cairo_surface_t* sheet = DrawSpriteSheet();
        WritePng(sheet, assets + "/images/jiki1.png");
        if (argc == 3) {
            fs::create_directories(argv[2]);
            WritePreviews(sheet, back, argv[2]);
        }
        cairo_surface_destroy(sheet);
        cairo_surface_destroy(back);

        std::printf("sounds\n");
        const char* tracks[kTrackCount] = {"bgm01.mp3", "bgm02.mp3", "bgm03.mp3"};
        for (int t = 0; t < kTrackCount; ++t)
            Sound(assets + "/sound", tracks[t], RenderTrack(t));
        Sound(assets + "/sound", "bom2.mp3", RenderExplosion());
        Sound(assets + "/sound", "SHOT.mp3", RenderShot());
        Sound(assets + "/sound", "Loc2.mp3", RenderLockTone());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vx_assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
