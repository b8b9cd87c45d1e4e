/*
 * Places the options about the ship, draws them and runs the whips that start from them.
 * MoveOptionAnchors has to run first in a frame, because DrawOptions and FromAnchor read the
 * stored anchors and not the ship; otherwise both would trail the ship by a frame.
 */
#include "game/Options.h"

#include "game/AssetTable.h"
#include "game/Sections.h"
#include "game/Whip.h"
#include "game/World.h"
#include "gfx/Draw.h"

namespace {

PointF FromAnchor(const World& world, int k) {
    return PointF{world.OptionX[k], world.OptionY[k]};
}

PointF AboveTheView(const World&, int) {
    // One fixed point for every option, above the top edge because y grows downward. The unused
    // parameters keep the signature that WhipParams takes.
    return PointF{300, -411};
}

// The left options (0, 2) swing clockwise, the right ones (1, 3) anticlockwise.
float TurnBySide(int k) {
    // Pi / 21 is about 8.6 degrees.
    return k % 2 == 0 ? Pi / 21 : -Pi / 21;
}

constexpr auto Table = InWorld<&World::OptionWhips>;
constexpr auto Parked = InWorld<&World::OptionWhipsParked>;

// No start test: an idle option whip is armed again in the next frame.
constexpr WhipParams OptionWhipParams{Table,
                                      Parked,
                                      0,
                                      OptionCount - 1,
                                      FromAnchor,
                                      nullptr,
                                      AboveTheView,
                                      TurnBySide,
                                      14,
                                      20,
                                      30,
                                      30,
                                      -800,
                                      1400,
                                      -100,
                                      1168,
                                      0x00AA00,
                                      nullptr};

} // namespace

void MoveOptionAnchors(World& world) {
    for (int k = 0; k < OptionCount; ++k) {
        // Set afresh from the ship, with no lag or easing: a ship at (300, 600) puts option 2 at
        // (200, 700).
        world.OptionX[k] = world.PlayerX + OptionFormation[k].x;
        world.OptionY[k] = world.PlayerY + OptionFormation[k].y;
    }
}

void DrawOptions(World& world, RenderTarget& target) {
    // Each option is drawn 50 wide and 70 high, centred on its anchor.
    for (int k = 0; k < OptionCount; ++k)
        target.DrawBitmap(BitmapId::SpriteSheet,
                          RectF{world.OptionX[k] - 25, world.OptionY[k] - 35, world.OptionX[k] + 25,
                                world.OptionY[k] + 35},
                          OptionSprite);
}

void RunOptionWhips(World& world, RenderTarget& target) {
    RunWhips(world, target, OptionWhipParams);
}
