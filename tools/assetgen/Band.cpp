/*
 * Renders each note sample by sample and adds it to the buses of Band. A method turns its start
 * time into a frame with At, loops over Len frames with u as the seconds since the start, and
 * mixes through Put, which applies the level in force at the time of the call. The dry sound goes
 * to kick, drums, music or pads, while some instruments also feed verbSend or delaySend. The drums
 * and the riser draw from the one noise_ member, so the order of calls decides which noise each
 * hit receives.
 */
#include "Band.h"

namespace music {

void Band::PlayKick(double t, double vel) {
    // The time is kept in seconds and recorded whatever vel or level is, so even a silent kick
    // leaves an entry.
    kicks.push_back(t);
    const size_t s = At(t);
    double phase = 0;
    for (size_t i = 0; i < Len(0.45); ++i) {
        const double u = i / double(kRate);
        const double hz = palette_.kickLow + 115 * std::exp(-u / 0.03);
        // Phase is summed in cycles because the pitch moves on every frame; multiplying the
        // current pitch by u instead would bend the sweep.
        phase += hz / kRate;
        const double body =
            std::sin(2 * M_PI * phase) * std::exp(-u / palette_.kickDecay) * Fade(u, 0.45);
        const double click = noise_.Next() * std::exp(-u / 0.0025) * palette_.kickClick;
        Put(kick, s + i, (body + click) * 0.62 * vel * Soft(u, 0.0015), 0);
    }
}

void Band::PlaySnare(double t, double vel) {
    const size_t s = At(t);
    Svf band;
    band.Set(palette_.snareHz, 0.8);
    double phase = 0;
    for (size_t i = 0; i < Len(0.3); ++i) {
        const double u = i / double(kRate);
        phase += (190 + 60 * std::exp(-u / 0.01)) / kRate;
        const double body = std::sin(2 * M_PI * phase) * std::exp(-u / 0.045);
        // One noise sample feeds both filter outputs, so the rattle's middle and top come from the
        // same burst. The tone under it falls from 250 Hz to 190 Hz.
        const Svf::Out f = band.Run(noise_.Next());
        const double rattle = (f.band * 0.9 + f.high * 0.35) * std::exp(-u / 0.09);
        const double v = (body * 0.5 + rattle) * vel * Soft(u, 0.001) * Fade(u, 0.3);
        Put(drums, s + i, v * 0.5, 0.08);
        Put(verbSend, s + i, v * 0.3, 0);
    }
}

void Band::PlayHat(double t, bool open, double vel, double pan) {
    const size_t s = At(t);
    // The decays don't reach silence by themselves: a closed hat is still at exp(-0.07 / 0.018),
    // about 2%, when its buffer ends, so Fade takes the last 10 ms to zero.
    const double len = open ? 0.32 : 0.07, decay = open ? 0.11 : 0.018;
    Svf hp;
    hp.Set(palette_.hatHz, 0.9);
    for (size_t i = 0; i < Len(len); ++i) {
        const double u = i / double(kRate);
        const double v =
            hp.Run(noise_.Next()).high * std::exp(-u / decay) * Fade(u, len) * Soft(u, 0.0008);
        Put(drums, s + i, v * 0.2 * vel * palette_.hatLevel, pan);
    }
}

void Band::PlayCrash(double t, double vel) {
    const size_t s = At(t);
    Svf hp;
    hp.Set(4200, 0.6);
    for (size_t i = 0; i < Len(2.6); ++i) {
        const double u = i / double(kRate);
        const double v =
            hp.Run(noise_.Next()).high * std::exp(-u / 0.8) * Fade(u, 2.6) * Soft(u, 0.002) * vel;
        Put(drums, s + i, v * 0.22, -0.6);
        // A second, unfiltered draw goes to the opposite side, so the two sides carry different
        // noise.
        Put(drums, s + i, noise_.Next() * std::exp(-u / 0.5) * 0.02 * vel, 0.6);
        Put(verbSend, s + i, v * 0.15, 0);
    }
}

void Band::PlayRiser(double t0, double t1) {
    // t1 must not lie before t0, since the length becomes an unsigned count. Equal times give no
    // frames, and the division by n is never reached.
    const size_t s = At(t0), n = Len(t1 - t0);
    Svf bp;
    for (size_t i = 0; i < n; ++i) {
        const double x = double(i) / n;
        // The centre rises by equal ratios: 300 Hz at the start, about 1643 Hz halfway and close
        // to 9000 Hz at the end.
        bp.Set(300 * std::pow(30.0, x), 1.6);
        const double v = bp.Run(noise_.Next()).band * x * x * 0.22 * Soft(x, 0.02) *
                         Fade(double(i) / kRate, double(n) / kRate);
        Put(drums, s + i, v, std::sin(x * 12) * 0.6);
        Put(verbSend, s + i, v * 0.4, 0);
    }
}

void Band::PlayBass(double t, double len, int note, double bright, Wave wave, double cut) {
    const size_t s = At(t);
    const double hz = MidiHz(note);
    Oscillator a(wave, hz * 0.9965), b(wave, hz * 1.0035, 0.37);
    Oscillator sub(Wave::Triangle, hz / 2);
    Svf lp;
    // The extra 0.04 s leaves room for the 0.035 s release after the note's length is over.
    for (size_t i = 0; i < Len(len + 0.04); ++i) {
        const double u = i / double(kRate);
        // The filter is retuned once every 32 frames to save work. Frame 0 is included, so it is
        // set before its first Run.
        if (i % 32 == 0)
            lp.Set(cut * 0.5 + (cut + 2000 * bright) * std::exp(-u / 0.09), 1.3);
        const double raw = (a.Next() + b.Next()) * 0.5;
        const double env = Adsr(u, len, 0.003, 0.12, 0.75, 0.035);
        // The sub, an octave down, is added after the filter, so cut and bright don't thin the low
        // end.
        const double v = (lp.Run(raw).low * 0.8 + sub.Next() * palette_.subLevel) * env;
        Put(music, s + i, v * 0.42, 0);
    }
}

void Band::PlayPluck(double t, int note, double bright, double pan, double gain) {
    const size_t s = At(t);
    const double hz = MidiHz(note);
    Oscillator a(Wave::Saw, hz), b(Wave::Square, hz * 1.004, 0.2);
    Svf lp;
    double carrier = 0, modulator = 0;
    for (size_t i = 0; i < Len(0.42); ++i) {
        const double u = i / double(kRate);
        if (i % 32 == 0)
            lp.Set(palette_.pluckCut + (1200 + 5200 * bright) * std::exp(-u / 0.07), 2.0);
        // An FM palette rings with the modulator's overtones instead: a tine
        // at a ratio of 1, a bell at an inharmonic one; the brightness of a
        // strike fades faster than the note.
        double raw = 0;
        // With a ratio above 0 the two oscillators are never advanced, but the FM tone still
        // passes through the same falling filter below.
        if (palette_.fmRatio > 0) {
            carrier += hz / kRate;
            modulator += palette_.fmRatio * hz / kRate;
            const double index = palette_.fmIndex * (0.5 + bright) * std::exp(-u / 0.09);
            raw = std::sin(2 * M_PI * carrier + index * std::sin(2 * M_PI * modulator));
        } else {
            raw = a.Next() * 0.6 + b.Next() * 0.4;
        }
        const double v = lp.Run(raw).low * std::exp(-u / 0.16) * Fade(u, 0.42) * Soft(u, 0.002);
        Put(music, s + i, v * 0.16 * gain, pan);
        Put(delaySend, s + i, v * 0.09 * gain, pan);
    }
}

void Band::PlayPad(double t, double len, const std::vector<int>& notes, double cut, double gain) {
    const size_t s = At(t);
    for (size_t k = 0; k < notes.size(); ++k) {
        for (int v = 0; v < 3; ++v) {
            // The three voices sit 0.6% flat, in tune and 0.6% sharp, spread over the two sides
            // and the centre. Their sum isn't divided by the number of notes, so larger chords
            // come out louder.
            const double detune = (v - 1) * 0.006;
            Oscillator o(palette_.padWave, MidiHz(notes[k]) * (1 + detune), 0.31 * v + 0.1 * k);
            Svf lp;
            lp.Set(cut, 0.7);
            const double pan = (v - 1) * 0.85;
            for (size_t i = 0; i < Len(len + 0.9); ++i) {
                const double u = i / double(kRate);
                const double env = Adsr(u, len, 0.35, 0.6, 0.8, 0.9);
                const double val = lp.Run(o.Next()).low * env * 0.028 * gain;
                Put(pads, s + i, val, pan);
                Put(verbSend, s + i, val * 0.7, 0);
            }
        }
    }
}

void Band::PlayLead(double t, double len, int note, const Voice& voice, double gain) {
    const size_t s = At(t);
    const double hz = MidiHz(note);
    Oscillator a(voice.a, hz), b(voice.b, hz * voice.bMul, 0.5), c(voice.a, hz * 1.006, 0.25);
    // Filtered before it is driven, so the shaper's overtones stay few and
    // low; the second filter takes away the rest before they could fold.
    Svf lp, post;
    post.Set(palette_.leadTop, 0.7071);
    for (size_t i = 0; i < Len(len + 0.12); ++i) {
        const double u = i / double(kRate);
        // Vibrato waits 0.18 s and then grows over 0.2 s: at 0.28 s it has half its depth, and
        // from 0.38 s all of it.
        const double vib = 1 + voice.vibrato * std::min(1.0, std::max(0.0, (u - 0.18) / 0.2)) *
                                   std::sin(2 * M_PI * voice.vibHz * u);
        a.SetHz(hz * vib);
        b.SetHz(hz * voice.bMul * vib);
        c.SetHz(hz * 1.006 * vib);
        if (i % 32 == 0)
            lp.Set(voice.cutoff + 3500 * std::exp(-u / 0.25), 1.1);
        const double raw = a.Next() * 0.45 + b.Next() * voice.bGain + c.Next() * 0.3;
        // Dividing by tanh(drive) keeps an input of 1 at 1 for any drive, so drive changes the
        // tone more than the peak. A drive of 0 would divide zero by zero.
        const double shaped = std::tanh(lp.Run(raw).low * voice.drive) / std::tanh(voice.drive);
        const double v = post.Run(shaped).low * Adsr(u, len, voice.attack, 0.3, 0.8, 0.1);
        Put(music, s + i, v * 0.15 * gain, voice.pan);
        Put(delaySend, s + i, v * 0.07 * gain, -voice.pan);
        Put(verbSend, s + i, v * 0.06 * gain, 0);
    }
}

double DrumBus(double x) {
    constexpr double level = 0.6, drive = 1.6;
    // Dividing by drive leaves quiet input with a gain of just level, 0.6, while loud input can't
    // pass 0.6 / 1.6 = 0.375; an input of 1 gives about 0.346.
    return level * std::tanh(x * drive) / drive;
}

} // namespace music
