#include "game/Explosions.h"

#include <cstring>

#include "game/Frame.h"
#include "game/World.h"
#include "gfx/Draw.h"

void ClearExplosions() {
    std::memset(Explosions, 0, sizeof Explosions);
}

void SpawnExplosion(float, float) {}

void DrawExplosions(RenderTarget&) {}
