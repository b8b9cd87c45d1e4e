#include "game/AssetTable.h"
#include "game/Sections.h"
#include "game/World.h"
#include "gfx/Draw.h"

void RunBackground(World& world, RenderTarget& target) {
    // The products are formed in double and rounded before the float add.
    world.FarScroll += static_cast<float>(static_cast<double>(world.StageTime) * 0.002);
    world.NearScroll += static_cast<float>(static_cast<double>(world.StageTime) * 0.004);
    target.DrawBitmap(BitmapId::Background,
                      RectF{0, world.FarScroll - 768, 600, world.FarScroll + 768}, FarLayerSource);
    target.DrawBitmap(BitmapId::Background,
                      RectF{0, world.NearScroll - 768, 600, world.NearScroll + 768},
                      NearLayerSource);
    // Tested after drawing; the excess beyond 768 is dropped.
    if (world.FarScroll >= 768)
        world.FarScroll = 0;
    if (world.NearScroll >= 768)
        world.NearScroll = 0;
}
