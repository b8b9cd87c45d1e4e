// vx_assetgen ASSET_DIR [DOCS_DIR]: draws the two pictures and synthesises
// the six sounds of the game's asset table into ASSET_DIR, and, given a
// second folder, writes the previews there. The same build always writes
// the same bytes: fixed seeds, no clock, nothing read from outside.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Backdrop.h"
#include "Canvas.h"
#include "Mp3.h"
#include "Preview.h"
#include "Sheet.h"
#include "Sounds.h"
#include "game/AssetTable.h"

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

// How each sound of the game's table is made, by its name there.
Stereo RenderSound(const std::string& name) {
    for (int t = 0; t < kTrackCount; ++t)
        if (name == "bgm00" + std::to_string(t + 1))
            return RenderTrack(t);
    if (name == "hit")
        return RenderExplosion();
    if (name == "pow")
        return RenderShot();
    if (name == "loc")
        return RenderLockTone();
    throw std::runtime_error("no recipe for the sound '" + name + "'");
}

cairo_surface_t* DrawPicture(const AssetFile& file) {
    if (&file == &BackgroundFile)
        return DrawBackdrop();
    if (&file == &SpriteSheetFile)
        return DrawSpriteSheet();
    throw std::runtime_error(std::string("no recipe for the picture ") + file.path);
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

        std::printf("pictures\n");
        std::vector<cairo_surface_t*> pictures; // in the table's order
        for (const AssetFile& file : AssetFiles) {
            if (file.kind != AssetKind::Picture)
                continue;
            fs::create_directories(fs::path(assets) / fs::path(file.path).parent_path());
            pictures.push_back(DrawPicture(file));
            WritePng(pictures.back(), assets + "/" + file.path);
        }
        if (argc == 3) {
            fs::create_directories(argv[2]);
            WritePreviews(pictures[1], pictures[0], argv[2]); // the sheet, the background
        }
        for (cairo_surface_t* picture : pictures)
            cairo_surface_destroy(picture);

        std::printf("sounds\n");
        for (const AssetFile& file : AssetFiles) {
            if (file.kind != AssetKind::Sound)
                continue;
            fs::create_directories(fs::path(assets) / fs::path(file.path).parent_path());
            const Stereo pcm = RenderSound(file.name);
            Report(fs::path(file.path).filename().c_str(), pcm);
            WriteFile(assets + "/" + file.path, EncodeMp3(pcm, 192));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vx_assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
