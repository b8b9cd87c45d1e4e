// The paint cycle: exactly one game frame per paint that finds a device.
#pragma once

#include <mutex>
#include <string>

#include "app/FrameClock.h"
#include "gfx/Device.h"
#include "sound/SoundPlayer.h"

// Held for the whole paint: any other thread that touches the device or the
// world must hold it too.
extern std::mutex FrameLock;

// Makes the device resources if absent, clears to black, runs one frame and
// presents it. Returns false, with the reason, when no device could be made
// (nothing drawn, no frame run). On a device loss the frame counts as played,
// the resources are discarded and another paint is requested.
bool OnPaint(RenderDevice& device, SoundPlayer& sound, PaintRequests& requests, std::string& error);
