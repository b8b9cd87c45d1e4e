// stgame_trace --png: frames drawn by the real renderer into PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Fixtures.h"
#include "game/AssetTable.h"
#include "platform/ImageLoad.h"

namespace {

// The outcome of one run of the program. A status of -1 means that no ordinary exit code was
// obtained.
struct TraceRun {
    int status = -1;
    std::string errors;
};

// Runs stgame_trace in `dir` with `environment` (VAR=value ...) added; its
// standard error goes to a file in `logs`.
TraceRun Trace(const std::filesystem::path& dir, const std::string& args,
               const std::filesystem::path& logs, const std::string& environment = "") {
    // The folder in `logs` should be an absolute path: the shell opens the file after its cd,
    // while the stream below opens it from the test's own current folder. Each run overwrites the
    // file, so the errors of an earlier run in the same folder are lost.
    const std::filesystem::path err = logs / "stderr.txt";
    // The cd makes relative names in `args`, such as the output folder, and the program's own
    // picture paths resolve inside `dir`. Single quotes let paths contain spaces, but a path with
    // a single quote in it would break the command.
    const std::string command = "cd '" + dir.string() + "' && env " + environment + " '" +
                                VX_TRACE_PROGRAM "' " + args + " >/dev/null 2>'" + err.string() +
                                "'";
    TraceRun run;
    const int raw = std::system(command.c_str());
    // The raw value is a packed wait status, not an exit code: on Linux an exit with 2 arrives as
    // 512. WEXITSTATUS has a meaning only once WIFEXITED holds.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    run.errors = text.str();
    return run;
}

// A refused picture is recorded as a failure, yet the frame is still returned in whatever state
// the loader left it. Callers must therefore check its size before indexing pixels.
ImageFrame LoadFrame(const std::filesystem::path& path) {
    ImageFrame frame;
    std::string reason;
    try {
        LoadImageFrame(path.string(), frame, reason);
    } catch (int) {
        ADD_FAILURE() << reason;
    }
    return frame;
}

} // namespace

TEST(PngTrace, WritesTheWrittenFramesAs600By720Pictures) {
    TempFolder dir;
    std::filesystem::create_directories(dir.Path() / "images");
    // A plain backdrop colour shows through wherever nothing else is drawn.
    WritePng(dir.Path() / BackgroundFile.path, 4, 4, std::vector<Rgba>(16, {30, 60, 90, 255}));
    // A fully transparent sprite sheet makes the ship and other sprites invisible, so they cannot
    // disturb the backdrop colour that is sampled below.
    WritePng(dir.Path() / SpriteSheetFile.path, 4, 4, std::vector<Rgba>(16, {0, 0, 0, 0}));
    // Three frames are run but writing starts at the second, so frame 1 must leave no file while 2
    // and 3 do.
    TraceRun run = Trace(dir.Path(), "--frames 3 --from 2 --png out", dir.Path());
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out" / "frame_000001.png"));
    for (const char* name : {"frame_000002.png", "frame_000003.png"}) {
        ImageFrame frame = LoadFrame(dir.Path() / "out" / name);
        ASSERT_EQ(frame.width, 600) << name;
        ASSERT_EQ(frame.height, 720) << name;
        // The pixel at column 10, row 10 starts at byte (10 * 600 + 10) * 4 = 24040. The size
        // assertions above keep this index meaningful.
        const uint8_t* corner = &frame.pixels[(10 * 600 + 10) * 4];
        EXPECT_EQ((std::vector<int>{corner[0], corner[1], corner[2], corner[3]}),
                  (std::vector<int>{30, 60, 90, 255}));
    }
}

// Frames of the busy run with the shipped pictures, against committed
// references. After a deliberate change to the pictures or the drawing,
// VX_UPDATE_RENDER_REFERENCES=1 writes new references.
TEST(PngTrace, ShippedFramesMatchTheirReferences) {
    const std::filesystem::path assets = VX_ASSETS_DIR;
    struct Case {
        const char* edition;
        long frame;
        const char* shows;
    } cases[] = {
        {"a", 1, "the title picture over the backdrop, ship and options"},
        {"a", 5209, "the heaviest frame: glow lines, debris, an explosion"},
        {"a", 13600, "the first ending text"},
    };
    // Only the variable's presence counts, so setting it to 0 or to nothing also turns updating
    // on. In that mode the new frames replace the references and nothing is compared.
    const bool update = std::getenv("VX_UPDATE_RENDER_REFERENCES") != nullptr;
    TempFolder out;
    for (const Case& c : cases) {
        char name[40];
        std::snprintf(name, sizeof name, "frame_%06ld.png", c.frame);
        // Giving the same number for --frames and --from writes just the last frame of the run.
        // The output path is absolute because the program runs inside the assets folder, which
        // should not collect test output.
        const std::string args = "--edition " + std::string(c.edition) + " --input '" +
                                 VX_BUSY_INPUT "' --frames " + std::to_string(c.frame) +
                                 " --from " + std::to_string(c.frame) + " --png '" +
                                 out.Path().string() + "'";
        TraceRun run = Trace(assets, args, out.Path());
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::filesystem::path reference =
            std::filesystem::path(VX_REFERENCE_DIR) / (std::string(c.edition) + "_" + name);
        if (update) {
            std::filesystem::copy_file(out.Path() / name, reference,
                                       std::filesystem::copy_options::overwrite_existing);
            continue;
        }
        const ImageFrame got = LoadFrame(out.Path() / name), want = LoadFrame(reference);
        ASSERT_EQ(got.pixels.size(), want.pixels.size()) << reference;
        // Software rasterisers may round a few edge pixels differently.
        size_t off = 0;
        // Two measures are gathered: the number of pixels whose worst channel is off by more than
        // 16, and the sum of all channel differences. The first finds local damage, the second a
        // faint change spread over the picture.
        double total = 0;
        for (size_t i = 0; i < got.pixels.size(); i += 4) {
            int worst = 0;
            for (int k = 0; k < 4; ++k) {
                const int d = std::abs(got.pixels[i + k] - want.pixels[i + k]);
                worst = std::max(worst, d);
                total += d;
            }
            off += worst > 16;
        }
        const size_t pixels = got.pixels.size() / 4;
        const std::string what = std::string(c.edition) + " " + std::to_string(c.frame) + " (" +
                                 c.shows +
                                 "); if the pictures or the drawing changed on purpose, "
                                 "run VX_UPDATE_RENDER_REFERENCES=1 render_tests "
                                 "--gtest_filter='PngTrace.Shipped*' and look at the new PNGs";
        // For 600 x 720 this allows 432000 / 200 = 2160 clearly different pixels, half a percent.
        // A shift of one level in every channel would pass here with a count of 0, but gives a
        // mean of 1 and fails the 0.5 limit below.
        EXPECT_LE(off, pixels / 200) << what;
        EXPECT_LE(total / static_cast<double>(got.pixels.size()), 0.5) << what;
    }
}

TEST(PngTrace, StopsBeforeAnyFrameWithoutPicturesOrOpenGl) {
    struct Case {
        const char* name;
        bool pictures;
        const char* environment;
        const char* errorHas;
    } cases[] = {
        {"no images folder", false, "", BackgroundFile.path},
        {"OpenGL older than 3.3", true, "MESA_GL_VERSION_OVERRIDE=2.1", "OpenGL 3.3"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        // Without this step the folder stays empty, and the error must name the background file.
        // The OpenGL case needs both pictures in place so that the run is not stopped by a missing
        // one instead.
        if (c.pictures) {
            std::filesystem::create_directories(dir.Path() / "images");
            for (const AssetFile* f : {&BackgroundFile, &SpriteSheetFile})
                WritePng(dir.Path() / f->path, 2, 2, std::vector<Rgba>(4, {1, 2, 3, 255}));
        }
        // The variable makes Mesa report an older OpenGL version, so the refusal can be tested on
        // a machine whose driver is recent enough. It is set for the child process alone and does
        // not affect later tests.
        TraceRun run = Trace(dir.Path(), "--frames 2 --png out", dir.Path(), c.environment);
        EXPECT_EQ(run.status, 2) << c.name;
        EXPECT_NE(run.errors.find(c.errorHas), std::string::npos) << c.name << ": " << run.errors;
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out" / "frame_000001.png")) << c.name;
    }
}
