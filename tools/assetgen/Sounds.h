// The music tracks and the effects, synthesised from fixed seeds.
#pragma once

#include "Synth.h"

constexpr int kTrackCount = 3;
constexpr double kMusicLufs = -15.0;
// Music leaves this much room for the effects over it.
constexpr double kMusicCeiling = -5.5;
// Where the last track's tail and the first track's opening sound together.
constexpr double kOverlapCeiling = -10.5;

// Effect levels: the hit about 5 LU under the music where hits come thick, as
// it plays several times a second; the lock tick, a steady tone while it
// holds, a few dB over the music in its own octave. Their peaks and the
// music's (both tracks', at the wrap) stay under full scale together.
constexpr double kExplosionPeak = -12.4;
constexpr double kLockPeak = -18.5;

// Three pieces, each with its own key, tempo, groove, lead and palette.
Stereo RenderTrack(int which);

Stereo RenderExplosion(); // "bom2"
Stereo RenderShot();      // "SHOT"
Stereo RenderLockTone();  // "Loc2"
