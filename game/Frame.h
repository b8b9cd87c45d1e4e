// One frame of the game, the one entry every caller runs a frame through: the
// paint cycle, the trace tool, the benchmarks and the tests.
#pragma once

class RenderTarget;
class SoundPlayer;
struct World;

// RunFrame, then DrawExplosions on top of it: a whole frame, as one paint.
void DrawFrame(World& world, RenderTarget& target, SoundPlayer& sound);

// The sections in their fixed order (Sections.h); the frame without the
// explosions.
void RunFrame(World& world, RenderTarget& target, SoundPlayer& sound);
