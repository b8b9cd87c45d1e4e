// One frame of the game: RunFrame moves and draws everything in its fixed
// order; DrawExplosions (Explosions.h) then draws the explosions on top.
#pragma once

class RenderTarget;
class SoundPlayer;

void RunFrame(RenderTarget& target, SoundPlayer& sound);
