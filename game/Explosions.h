// The 15 explosion slots: spawned by hits, advanced and drawn after RunFrame.
#pragma once

class RenderTarget;

void SpawnExplosion(float x, float y);
void ClearExplosions();
// Advances and draws every live explosion, on top of the frame.
void DrawExplosions(RenderTarget& target);
