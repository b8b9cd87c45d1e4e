#include "app/DeviceResources.h"

#include "game/AssetTable.h"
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
    for (const std::vector<uint8_t>& bytes : KeptPictureFiles.bytes)
        if (bytes.empty())
            return;
    for (ImageFrame& frame : PictureFrames)
        std::vector<uint8_t>().swap(frame.pixels);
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
    // The drawing code needs every bitmap whenever the target exists.
    for (size_t i = 0; i < BitmapCount; ++i) {
        const BitmapId bitmap = static_cast<BitmapId>(i);
        ImageFrame& frame = FrameOf(bitmap);
        const std::vector<uint8_t>& bytes = KeptPictureFiles[bitmap];
        ImageFrame decoded;
        if (!device.CreateBitmap(bitmap, PixelsOf(frame, bytes, decoded))) {
            error = std::string("the ") + PictureOf(bitmap).name + " bitmap cannot be made";
            DiscardDeviceResources(device);
            return false;
        }
        // Its pixels go before the next is made, so no two pictures are
        // both decoded and both on the device.
        if (!bytes.empty())
            std::vector<uint8_t>().swap(frame.pixels);
    }
    return true;
}

void DiscardDeviceResources(RenderDevice& device) {
    if (device.Target())
        device.DiscardTarget();
}
