// A copy of the whole game world between two frames: restored, the game goes
// on from that frame exactly as it did. Replays seek with these.
#pragma once

#include <cstddef>
#include <memory>

#include "game/World.h"

class WorldCopy {
public:
    // Copies the world as it is now (on the heap: a World is large).
    void Take(const World& world) {
        if (copy_)
            *copy_ = world;
        else
            copy_ = std::make_unique<World>(world);
    }
    // Puts the copy back; the next frame is Frame() + 1.
    void Restore(World& world) const { world = *copy_; }
    // FrameCount when taken.
    long Frame() const { return copy_ ? copy_->FrameCount : -1; }
    // What one copy holds in memory.
    static constexpr size_t Bytes() { return sizeof(World); }

private:
    std::unique_ptr<World> copy_;
};
