/*
 * Runs one game frame under FrameLock, drawn straight to the device or through the observer's
 * target and sound.
 */
#include "app/Paint.h"

#include "app/DeviceResources.h"
#include "game/Frame.h"
#include "game/World.h"

std::mutex FrameLock;

bool OnPaint(RenderDevice& device, SoundPlayer& sound, PaintRequests& requests, std::string& error,
             FrameObserver* observer) {
    // Ahead of the drawing and of the early return: a tick during the frame can queue the next
    // paint, and a failed paint does not block later requests.
    requests.Begin();
    std::lock_guard<std::mutex> lock(FrameLock);
    if (!CreateDeviceResources(device, error))
        return false;
    device.BeginDraw();
    device.Clear(MakeColorF(0x000000, 1.0f));
    if (observer) {
        const int32_t frame = FrameCount + 1;
        observer->BeforeFrame(frame);
        DrawFrame(observer->Target(*device.Target()), observer->Sound(sound));
        observer->AfterFrame(frame);
    } else {
        DrawFrame(*device.Target(), sound);
    }
    if (!device.EndDraw()) {
        DiscardDeviceResources(device);
        requests.Request();
    }
    return true;
}
