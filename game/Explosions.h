// The 15 explosion slots: spawned by hits, advanced and drawn after RunFrame.
#pragma once

class RenderTarget;
struct World;

void SpawnExplosion(World& world, float x, float y);
// Advances and draws every live explosion, on top of the frame.
void DrawExplosions(World& world, RenderTarget& target);
