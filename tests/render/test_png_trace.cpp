// stgame_trace --png: frames drawn by the real renderer into PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Fixtures.h"
#include "gfx/Image.h"

namespace {

struct TraceRun {
    int status = -1;
    std::string errors;
};

TraceRun Trace(const std::filesystem::path& dir, const std::string& args) {
    const std::filesystem::path err = dir / "stderr.txt";
    const std::string command = "cd '" + dir.string() + "' && '" VX_TRACE_PROGRAM "' " + args +
                                " >/dev/null 2>'" + err.string() + "'";
    TraceRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    run.errors = text.str();
    return run;
}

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
    WritePng(dir.Path() / "images" / "back01.png", 4, 4, std::vector<Rgba>(16, {30, 60, 90, 255}));
    WritePng(dir.Path() / "images" / "jiki1.png", 4, 4, std::vector<Rgba>(16, {0, 0, 0, 0}));
    TraceRun run = Trace(dir.Path(), "--frames 3 --from 2 --png out");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out" / "frame_000001.png"));
    for (const char* name : {"frame_000002.png", "frame_000003.png"}) {
        ImageFrame frame = LoadFrame(dir.Path() / "out" / name);
        ASSERT_EQ(frame.width, 600) << name;
        ASSERT_EQ(frame.height, 720) << name;
        const uint8_t* corner = &frame.pixels[(10 * 600 + 10) * 4];
        EXPECT_EQ((std::vector<int>{corner[0], corner[1], corner[2], corner[3]}),
                  (std::vector<int>{30, 60, 90, 255}));
    }
}

TEST(PngTrace, MissingPicturesStopBeforeAnyFrame) {
    TempFolder dir;
    TraceRun run = Trace(dir.Path(), "--frames 2 --png out");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("images/back01.png"), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out" / "frame_000001.png"));
}
