// The paint cycle: exactly one game frame per paint that finds a device.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "app/FrameClock.h"
#include "gfx/Device.h"
#include "sound/SoundPlayer.h"

struct World;

// Held for the whole paint: any other thread that touches the device or the
// world must hold it too.
extern std::mutex FrameLock;

// The game's one world: every frame the shell paints plays on it.
World& ShellWorld();

// Sees every frame the paint cycle runs: gives it its input first, and may
// watch its calls.
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    // Before frame `frame` (FrameCount + 1) runs.
    virtual void BeforeFrame(int32_t frame) = 0;
    // What the frame draws on and plays through, given the device's.
    virtual RenderTarget& Target(RenderTarget& device) { return device; }
    virtual SoundPlayer& Sound(SoundPlayer& sound) { return sound; }
    virtual void AfterFrame(int32_t frame) = 0;
    // True once the run should end (a replay past its last frame).
    virtual bool Finished() const { return false; }
};

// Makes the device resources if absent, clears to black, runs one frame and
// presents it. Returns false, with the reason, when no device could be made
// (nothing drawn, no frame run). On a device loss the frame counts as played,
// the resources are discarded and another paint is requested.
bool OnPaint(RenderDevice& device, SoundPlayer& sound, PaintRequests& requests, std::string& error,
             FrameObserver* observer = nullptr);
