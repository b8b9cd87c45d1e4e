// The band: each instrument renders one note straight into its bus, and the
// buses are mixed down by the arrangement.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "Score.h"
#include "Synth.h"

namespace music {

class Band {
public:
    Band(size_t frames, unsigned seed, const Palette& palette)
        : kick(frames), drums(frames), music(frames), pads(frames), delaySend(frames),
          verbSend(frames), palette_(palette), noise_(seed) {}

    Stereo kick, drums, music, pads, delaySend, verbSend;
    std::vector<double> kicks; // times, for the pump of the pads and bass
    double level = 1.0;        // scales every note from now on
    void PlayKick(double t, double vel);
    void PlaySnare(double t, double vel);
    void PlayHat(double t, bool open, double vel, double pan);
    void PlayCrash(double t, double vel);
    void PlayRiser(double t0, double t1);
    void PlayBass(double t, double len, int note, double bright, Wave wave, double cut);
    void PlayPluck(double t, int note, double bright, double pan, double gain);
    void PlayPad(double t, double len, const std::vector<int>& notes, double cut,
                 double gain = 1.0);
    void PlayLead(double t, double len, int note, const Voice& voice, double gain);

private:
    const Palette& palette_;
    void Put(Stereo& bus, size_t i, double v, double pan) { bus.Add(i, v * level, pan); }
    Noise noise_;
    static size_t At(double t) { return static_cast<size_t>(std::llround(t * kRate)); }
    static size_t Len(double sec) { return static_cast<size_t>(sec * kRate); }
    // A short ramp-in, and a ramp to zero at the end of a note's buffer.
    static double Soft(double u, double a) { return u < a ? u / a : 1.0; }
    static double Fade(double u, double len) {
        const double left = len - u;
        return left < 0.01 ? std::max(0.0, left / 0.01) : 1.0;
    }
};

// Snare, hats and crash sit under the band, and a soft saturation rounds the
// hits that land together on one beat.
double DrumBus(double x);

} // namespace music
