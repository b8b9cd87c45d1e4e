#include "game/Sections.h"
#include "game/World.h"
#include "gfx/Draw.h"
#include "sound/SoundPlayer.h"

// To be filled: this section is still empty.
void RunLockPass(RenderTarget&, SoundPlayer&) {}
void DrawSightFrame(RenderTarget&) {}
