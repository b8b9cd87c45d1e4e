// The paint cycle over a fake device: device resources made at the first
// paint, kept, and made again from the kept frames after a loss or a partial
// creation; one frame per paint that has a device.
#include <gtest/gtest.h>

#include "app/DeviceResources.h"
#include "game/Assets.h"
#include "game/World.h"
#include "platform/ImageLoad.h"
#include "tests/platform/FakeDevice.h"

namespace {

int Posts = 0;
bool CountPost() {
    ++Posts;
    return true;
}

using Calls = std::vector<std::string>;
// The device calls in the order a paint must make them when no device exists yet: the target, both
// bitmaps, then the frame. The sizes are those SetUp gives the two frames.
const Calls FirstPaint = {"target", "bitmap 0 1600x3600", "bitmap 1 1800x3072", "begin", "clear",
                          "end"};
const Calls LaterPaint = {"begin", "clear", "end"};

class PaintTest : public ::testing::Test {
protected:
    // The world is shared between tests, so it is reset here for the frame counts to start from 0.
    // The frames get a size but no pixels, which is enough for tests that look only at the calls.
    void SetUp() override {
        ZeroWorld(ShellWorld());
        ResetGame(ShellWorld());
        Posts = 0;
        SpriteSheetFrame.width = 1600, SpriteSheetFrame.height = 3600;
        BackgroundFrame.width = 1800, BackgroundFrame.height = 3072;
    }
    void TearDown() override {
        SpriteSheetFrame = {}, BackgroundFrame = {};
        KeptPictureFiles = {};
    }

    // One paint; returns the device calls it made.
    Calls Paint(bool expectFrame = true) {
        // Clearing the log first makes the result hold this paint's calls alone.
        device.calls.clear();
        std::string error;
        EXPECT_EQ(OnPaint(device, device.target, requests, error), expectFrame) << error;
        return device.calls;
    }

    FakeDevice device;
    PaintRequests requests{&CountPost};
};

TEST_F(PaintTest, TheFirstPaintMakesTheDeviceAndEveryPaintRunsOneFrame) {
    EXPECT_EQ(Paint(), FirstPaint);
    EXPECT_EQ(ShellWorld().FrameCount, 1);
    EXPECT_FALSE(device.target.calls.empty()) << "the frame draws on the device's target";
    EXPECT_EQ(Paint(), LaterPaint);
    EXPECT_EQ(Paint(), LaterPaint);
    EXPECT_EQ(ShellWorld().FrameCount, 3);

    const ColorF c = device.cleared;
    EXPECT_EQ((std::vector<float>{c.r, c.g, c.b, c.a}), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_TRUE(device.lockedWhileDrawing);
    EXPECT_EQ(Posts, 0);
}

// Without a target the paint stops after its first call, so the game does not advance: FrameCount
// stays 0 until a paint has a device.
TEST_F(PaintTest, NoTargetMeansNoFrameAndTheNextPaintTriesAgain) {
    device.failTarget = true;
    EXPECT_EQ(Paint(false), Calls{"target"});
    EXPECT_EQ(ShellWorld().FrameCount, 0);
    device.failTarget = false;
    EXPECT_EQ(Paint(), FirstPaint);
    EXPECT_EQ(ShellWorld().FrameCount, 1);
}

TEST_F(PaintTest, APartialCreationIsDiscardedAndRetriedWhole) {
    // Fails the first bitmap, then the second. Either way the target already made is thrown away
    // as well, so the next paint starts again from "target" instead of going on with half a set.
    for (int failing : {0, 1}) {
        device.failBitmap = failing;
        Calls calls = Paint(false);
        EXPECT_EQ(calls.back(), "discard") << "bitmap " << failing;
        EXPECT_FALSE(device.present);
    }
    EXPECT_EQ(ShellWorld().FrameCount, 0);
    device.failBitmap = -1;
    EXPECT_EQ(Paint(), FirstPaint);
}

// The loss shows up at the end of the drawing, after the game has already moved on. That frame
// therefore counts, the device is discarded, and one more paint is requested to rebuild it.
TEST_F(PaintTest, ALostDeviceCountsTheFrameAndIsRebuiltAtTheNextPaint) {
    Paint();
    device.ForceLoss();
    Calls lost = LaterPaint;
    lost.push_back("discard");
    EXPECT_EQ(Paint(), lost);
    EXPECT_EQ(ShellWorld().FrameCount, 2);
    EXPECT_EQ(Posts, 1) << "another paint is asked for";

    EXPECT_EQ(Paint(), FirstPaint) << "made again from the same kept frames";
    EXPECT_EQ(ShellWorld().FrameCount, 3);
}

// A 2 x 1 BMP file, 24 bits: a red pixel and a blue one.
std::vector<uint8_t> TwoPixelBmp() {
    std::vector<uint8_t> file = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, // file header
                                 40,  0,   0,  0, 2, 0, 0, 0, 1, 0, 0,  0, 1, 0, 24, 0};
    // Fills the rest of the header with zeros up to byte 54, where the pixels start; the eight
    // bytes after it bring the file to 62.
    file.resize(54);
    // Two pixels of three bytes make 6, padded to 8 because a row's length must be a multiple of
    // 4.
    for (uint8_t b : {0, 0, 255, 255, 0, 0, 0, 0}) // blue, green, red; rows of 4n bytes
        file.push_back(b);
    return file;
}

TEST_F(PaintTest, PicturesLeaveMemoryOnceMadeAndADeviceLossDecodesThemFromTheKeptFile) {
    // The sprite sheet's file is kept, the background's is not.
    KeptPictureFiles[BitmapId::SpriteSheet] = TwoPixelBmp();
    std::string why;
    ASSERT_TRUE(DecodeImage(KeptPictureFiles[BitmapId::SpriteSheet].data(),
                            KeptPictureFiles[BitmapId::SpriteSheet].size(), SpriteSheetFrame, why))
        << why;
    const std::vector<uint8_t> sprites = SpriteSheetFrame.pixels;
    // Decoding turns the file's blue, green, red order into red, green, blue and adds a fourth
    // byte of 255: 0, 0, 255 becomes 255, 0, 0, 255.
    ASSERT_EQ(sprites, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
    BackgroundFrame.pixels.assign(size_t{4} * BackgroundFrame.width * BackgroundFrame.height, 7);
    const std::vector<uint8_t> background = BackgroundFrame.pixels;

    const Calls made = {"target", "bitmap 0 2x1", "bitmap 1 1800x3072", "begin", "clear", "end"};
    EXPECT_EQ(Paint(), made);
    EXPECT_TRUE(SpriteSheetFrame.pixels.empty()) << "the device holds them now";
    EXPECT_EQ(SpriteSheetFrame.width, 2);
    EXPECT_EQ(BackgroundFrame.pixels, background) << "nothing to decode them again from";
    device.ForceLoss();
    Paint();
    // Emptying the fake's copies makes sure the comparisons below see pixels handed over by the
    // rebuild, not those left from the first creation.
    device.pixels[0].clear(), device.pixels[1].clear();
    EXPECT_EQ(Paint(), made);
    EXPECT_EQ(device.pixels[0], sprites) << "decoded again from the kept file";
    EXPECT_EQ(device.pixels[1], background);
    EXPECT_TRUE(SpriteSheetFrame.pixels.empty());
}

} // namespace
