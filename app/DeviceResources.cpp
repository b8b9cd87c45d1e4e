#include "app/DeviceResources.h"

#include "game/Assets.h"
#include "platform/ImageLoad.h"

PictureFiles KeptPictureFiles;

namespace {

// The frame, or when its pixels went, the same picture decoded again from its
// kept bytes into `decoded`.
const ImageFrame& PixelsOf(const ImageFrame& frame, const std::vector<uint8_t>& bytes,
                           ImageFrame& decoded) {
    std::string why;
    if (!frame.pixels.empty() || bytes.empty() ||
        !DecodeImage(bytes.data(), bytes.size(), decoded, why))
        return frame;
    return decoded;
}

} // namespace

void ForgetDecodedPictures() {
    if (KeptPictureFiles.background.empty() || KeptPictureFiles.spriteSheet.empty())
        return;
    std::vector<uint8_t>().swap(BackgroundFrame.pixels);
    std::vector<uint8_t>().swap(SpriteSheetFrame.pixels);
}

bool CreateDeviceIndependentResources(RenderDevice& device, std::string& error) {
    return device.CreateIndependentResources(error);
}

void ReleaseDeviceIndependentResources(RenderDevice& device) {
    device.ReleaseIndependentResources();
}

bool CreateDeviceResources(RenderDevice& device, std::string& error) {
    if (device.Target())
        return true;
    if (!device.CreateTarget(error))
        return false;
    // The drawing code needs both bitmaps whenever the target exists.
    ImageFrame decoded;
    if (!device.CreateBitmap(BitmapId::SpriteSheet,
                             PixelsOf(SpriteSheetFrame, KeptPictureFiles.spriteSheet, decoded))) {
        error = "the sprite sheet bitmap cannot be made";
        DiscardDeviceResources(device);
        return false;
    }
    // Its pixels go before the background is made, so the two pictures are
    // never both decoded and both on the device.
    if (!KeptPictureFiles.spriteSheet.empty())
        std::vector<uint8_t>().swap(SpriteSheetFrame.pixels);
    decoded = {};
    if (!device.CreateBitmap(BitmapId::Background,
                             PixelsOf(BackgroundFrame, KeptPictureFiles.background, decoded))) {
        error = "the background bitmap cannot be made";
        DiscardDeviceResources(device);
        return false;
    }
    return true;
}

void DiscardDeviceResources(RenderDevice& device) {
    if (device.Target())
        device.DiscardTarget();
}
