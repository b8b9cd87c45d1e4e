#include "game/AssetTable.h"
#include "game/Sections.h"
#include "game/World.h"
#include "gfx/Draw.h"

void RunBackground(RenderTarget& target) {
    // The products are formed in double and rounded before the float add.
    FarScroll += static_cast<float>(static_cast<double>(StageTime) * 0.002);
    NearScroll += static_cast<float>(static_cast<double>(StageTime) * 0.004);
    target.DrawBitmap(BitmapId::Background, RectF{0, FarScroll - 768, 600, FarScroll + 768},
                      FarLayerSource);
    target.DrawBitmap(BitmapId::Background, RectF{0, NearScroll - 768, 600, NearScroll + 768},
                      NearLayerSource);
    // Tested after drawing; the excess beyond 768 is dropped.
    if (FarScroll >= 768)
        FarScroll = 0;
    if (NearScroll >= 768)
        NearScroll = 0;
}
