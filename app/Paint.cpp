/*
 * Runs one game frame for each paint that finds a device, on the single world kept here. The frame
 * goes straight to the device and sound player, or through an observer that feeds it input and may
 * substitute both.
 */
#include "app/Paint.h"

#include "app/DeviceResources.h"
#include "game/Frame.h"
#include "game/World.h"

std::mutex FrameLock;

// At namespace scope, where a test's preload finds it by name.
World TheWorld;

World& ShellWorld() {
    return TheWorld;
}

bool OnPaint(RenderDevice& device, SoundPlayer& sound, PaintRequests& requests, std::string& error,
             FrameObserver* observer) {
    requests.Begin();
    std::lock_guard<std::mutex> lock(FrameLock);
    if (!CreateDeviceResources(device, error))
        return false;
    device.BeginDraw();
    device.Clear(MakeColorF(0x000000, 1.0f));
    if (observer) {
        const int32_t frame = ShellWorld().FrameCount + 1;
        observer->BeforeFrame(frame);
        // Target and Sound are arguments of one call, so they may be asked in either order;
        // BeforeFrame has finished by then.
        DrawFrame(ShellWorld(), observer->Target(*device.Target()), observer->Sound(sound));
        observer->AfterFrame(frame);
    } else {
        DrawFrame(ShellWorld(), *device.Target(), sound);
    }
    if (!device.EndDraw()) {
        DiscardDeviceResources(device);
        requests.Request();
    }
    return true;
}
