// The 15 explosion slots: spawned by hits, advanced and drawn after RunFrame.
#pragma once

void SpawnExplosion(float x, float y);
void ClearExplosions();
