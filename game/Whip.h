// The whip routine: one routine for every whip table. A parameter set says
// which slots it runs, where a cycle starts from, what the segments home on,
// how they turn and fly, when they are out, and what colour they are drawn in.
#pragma once

#include <cstdint>

#include "game/Parked.h"
#include "game/World.h"
#include "gfx/Draw.h"

struct WhipParams {
    // The table, and per slot the segments found not flying when last run
    // (see Parked.h), which the run skips.
    Whip* (*table)(World& world);
    ParkedSet<WhipSegments>* (*parked)(World& world);
    int firstSlot, lastSlot; // inclusive

    // Where the slot's next cycle is launched from; the origin lies 30 below it.
    PointF (*emitter)(const World& world, int slot);
    // Whether an idle whip of the slot is armed this frame; null: always.
    bool (*startTest)(const World& world, int slot);
    // The point the slot's segments home on, read at every aim.
    PointF (*aimPoint)(const World& world, int slot);
    // Added to a segment's bend in each of its 21 steering frames.
    float (*turn)(int slot);

    float steerX, steerY; // speed factors while steering
    float flyX, flyY;     // speed factors afterwards

    // A segment is out when x > maxX, x < minX, y > maxY or y < minY.
    float minX, maxX, minY, maxY;

    uint32_t color;

    // Optional: runs for each flying segment after its line is drawn and before
    // its bounds test. It may change the segment and the whip (absorb the
    // segment with state 0, put the whip idle with active 0 and age WhipArmed);
    // the rest of the pass then sees those changes.
    void (*segmentHook)(World& world, Whip& whip, int slot, int segment);
};

// A whip table or its parked sets in a world, for WhipParams:
// InWorld<&World::EnemyWhips>.
template <auto member>
auto* InWorld(World& world) {
    return world.*member;
}

// Start pass over the slots, then the run pass, each in ascending slot order.
void RunWhips(World& world, RenderTarget& target, const WhipParams& params);

// The aim angle from (x + 11, y + 3) toward `target`, in double, rounded to float.
float WhipAim(float x, float y, PointF target);

// Each whip table plugs in with its own set: the option whips (Options.cpp),
// the enemy whips (EnemyWhips.cpp) and the ship whips (ShipWhips.cpp).
