// The music tracks and the effects, synthesised from fixed seeds.
#pragma once

#include "Synth.h"

constexpr int kTrackCount = 3;
constexpr double kMusicLufs = -14.0;

// Track 0 opens the stage; 1 and 2 build on it, faster and harder.
Stereo RenderTrack(int which);

Stereo RenderExplosion(); // "bom2"
Stereo RenderShot();      // "SHOT"
Stereo RenderLockTone();  // "Loc2"
