#include "app/Paint.h"

#include "app/DeviceResources.h"
#include "game/Frame.h"

std::mutex FrameLock;

bool OnPaint(RenderDevice& device, SoundPlayer& sound, PaintRequests& requests,
             std::string& error) {
    requests.Begin();
    std::lock_guard<std::mutex> lock(FrameLock);
    if (!CreateDeviceResources(device, error))
        return false;
    device.BeginDraw();
    device.Clear(MakeColorF(0x000000, 1.0f));
    DrawFrame(*device.Target(), sound);
    if (!device.EndDraw()) {
        DiscardDeviceResources(device);
        requests.Request();
    }
    return true;
}
