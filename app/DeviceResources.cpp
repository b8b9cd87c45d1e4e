#include "app/DeviceResources.h"

#include "game/Assets.h"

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
    if (!device.CreateBitmap(BitmapId::SpriteSheet, SpriteSheetFrame)) {
        error = "the sprite sheet bitmap cannot be made";
        DiscardDeviceResources(device);
        return false;
    }
    if (!device.CreateBitmap(BitmapId::Background, BackgroundFrame)) {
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
