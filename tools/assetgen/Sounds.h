// The music tracks and the effects, synthesised from fixed seeds.
#pragma once

#include "Synth.h"

constexpr int kTrackCount = 3;
constexpr double kMusicLufs = -15.0;
// Music leaves this much room for the effects over it.
constexpr double kMusicCeiling = -5.5;
// Where the last track's tail and the first track's opening sound together.
constexpr double kOverlapCeiling = -10.5;

// Effect levels: the explosion about as loud as the music where hits come
// thick, the lock tick well under it; together their peaks leave the mix room.
constexpr double kExplosionPeak = -12.4;
constexpr double kLockPeak = -20.0;

// Three pieces, each with its own key, tempo, groove and lead.
Stereo RenderTrack(int which);

Stereo RenderExplosion(); // "bom2"
Stereo RenderShot();      // "SHOT"
Stereo RenderLockTone();  // "Loc2"
