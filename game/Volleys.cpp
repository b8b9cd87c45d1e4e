/*
 * Keeps one volley per enemy slot, a bundle of vertical bolts that falls straight down. RunVolleys
 * launches, draws, moves and parks it in that order, so a new volley is first drawn at its enemy's
 * position, and a slot cannot fire again while its volley is flying.
 */
#include "game/Parked.h"
#include "game/Sections.h"
#include "game/World.h"
#include "gfx/Draw.h"

namespace {

struct Bolt {
    float dx, fromDy, toDy;
    uint32_t color;
};

// Slots 0 to 8 draw the first 2 bolts, 9 to 23 the first 4, 24 to 47 all 8.
constexpr Bolt Bolts[8] = {
    {-10, 80, 30, 0x0FFFFF}, {10, 80, 30, 0x0FFFFF},  {-20, 70, 20, 0x0FFFFF},
    {20, 70, 20, 0x0FFFFF},  {-40, 70, 20, 0xFFF000}, {40, 70, 20, 0xFFF000},
    {-70, 50, 0, 0xFFF000},  {70, 50, 0, 0xFFF000},
};

int BoltCount(int slot) {
    return slot >= 24 ? 8 : slot >= 9 ? 4 : 2;
}

} // namespace

void RunVolleys(World& world, RenderTarget& target) {
    for (int i = 0; i < EnemyCount; ++i) {
        const EnemySlot& enemy = world.Enemies[i];
        EnemyShot& volley = world.Volleys[i];
        // Launched at y 100, a volley reaches 1180 after 60 moves and is parked; the slot can fire
        // again on the next frame.
        if (enemy.state > 0 && enemy.y >= 100 && volley.state == 0)
            volley = EnemyShot{enemy.x, enemy.y, 1};
        if (volley.state == 1) {
            const float x = volley.x, y = volley.y;
            for (int b = 0; b < BoltCount(i); ++b) {
                const Bolt& bolt = Bolts[b];
                // y + 0 would turn a -0 into +0; the last pair starts at y itself.
                const float top = bolt.toDy == 0 ? y : y + bolt.toDy;
                DrawGlowLine(target, bolt.color, PointF{x + bolt.dx, y + bolt.fromDy},
                             PointF{x + bolt.dx, top});
            }
            volley.y += 18;
        }
        if (volley.y >= 1168)
            volley = ParkedShot;
    }
}
