/*
 * Keeps the four options in formation about the ship and draws them and their whips.
 * MoveOptionAnchors writes OptionX and OptionY, which the drawing and the whips' FromAnchor then
 * read, so it has to run before both in a frame.
 */
#include "game/Options.h"

#include "game/AssetTable.h"
#include "game/Sections.h"
#include "game/Whip.h"
#include "game/World.h"
#include "gfx/Draw.h"

namespace {

PointF FromAnchor(int k) {
    return PointF{OptionX[k], OptionY[k]};
}

PointF AboveTheView(int) {
    return PointF{300, -411};
}

// The left options (0, 2) swing clockwise, the right ones (1, 3) anticlockwise.
float TurnBySide(int k) {
    return k % 2 == 0 ? Pi / 21 : -Pi / 21;
}

// No start test: an idle option whip is armed again in the next frame.
constexpr WhipParams OptionWhipParams{OptionWhips, 0,       OptionCount - 1,
                                      FromAnchor,  nullptr, AboveTheView,
                                      TurnBySide,  14,      20,
                                      30,          30,      -800,
                                      1400,        -100,    1168,
                                      0x00AA00,    nullptr, OptionWhipsParked};

} // namespace

// Rebuilt from the ship's position each frame, so no drift builds up: a ship at (300, 600) puts
// option 2 at (200, 700).
void MoveOptionAnchors() {
    for (int k = 0; k < OptionCount; ++k) {
        OptionX[k] = PlayerX + OptionFormation[k].x;
        OptionY[k] = PlayerY + OptionFormation[k].y;
    }
}

void DrawOptions(RenderTarget& target) {
    for (int k = 0; k < OptionCount; ++k)
        target.DrawBitmap(BitmapId::SpriteSheet,
                          RectF{OptionX[k] - 25, OptionY[k] - 35, OptionX[k] + 25, OptionY[k] + 35},
                          OptionSprite);
}

// RunFrame calls this only while SecondEdition is off.
void RunOptionWhips(RenderTarget& target) {
    RunWhips(target, OptionWhipParams);
}
