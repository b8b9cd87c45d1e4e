#include <algorithm>
#include <cmath>

#include "Sounds.h"

namespace {

// Scales so the loudest sample sits at `db` below full scale.
void PeakTo(Stereo& buf, double db) {
    const double g = DbGain(db) / std::max(Peak(buf), 1e-9);
    for (size_t i = 0; i < buf.size(); ++i) {
        buf.l[i] = static_cast<float>(buf.l[i] * g);
        buf.r[i] = static_cast<float>(buf.r[i] * g);
    }
}

} // namespace

Stereo RenderExplosion() {
    const double len = 0.82;
    Stereo out(static_cast<size_t>(len * kRate));
    Noise noise(0xB0B2);
    Svf lpL, lpR, crackle;
    crackle.Set(3000, 1.5);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double u = i / double(kRate);
        // A falling thump under a burst of noise whose filter closes as it fades.
        phase += (38 + 110 * std::exp(-u / 0.05)) / kRate;
        const double thump = std::sin(2 * M_PI * phase) * std::exp(-u / 0.16);
        if (i % 16 == 0) {
            const double fc = 250 + 7000 * std::exp(-u / 0.07);
            lpL.Set(fc, 0.9);
            lpR.Set(fc * 0.93, 0.9);
        }
        const double env =
            std::min(1.0, u / 0.0015) * (0.75 * std::exp(-u / 0.09) + 0.25 * std::exp(-u / 0.35));
        const double nl = lpL.Run(noise.Next()).low * env, nr = lpR.Run(noise.Next()).low * env;
        // Sparse crackles in the tail.
        double c = 0;
        if (noise.Next() > 0.997 - 0.004 * std::exp(-u / 0.15))
            c = noise.Next() * 4 * std::exp(-u / 0.3);
        c = crackle.Run(c).band * 2.5;
        const double attack = std::min(1.0, u / 0.001);
        const double l = std::tanh((thump * 1.1 + nl * 1.8 + c) * 1.6) * attack;
        const double r = std::tanh((thump * 1.1 + nr * 1.8 - c) * 1.6) * attack;
        out.l[i] = static_cast<float>(l);
        out.r[i] = static_cast<float>(r);
    }
    FadeOut(out, 0.25);
    // Headroom for the encoder: the saturated noise overshoots once coded.
    PeakTo(out, -5.0);
    return out;
}

Stereo RenderShot() {
    const double len = 0.3;
    Stereo out(static_cast<size_t>(len * kRate));
    Noise noise(0x5407);
    Svf hp;
    hp.Set(5000, 0.7);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double u = i / double(kRate);
        const double hz = 260 + 1900 * std::exp(-u / 0.045);
        phase += hz / kRate;
        // A few odd partials, only those that stay below Nyquist.
        double tone = 0;
        for (int k = 1; k <= 7; k += 2)
            if (k * hz < 0.45 * kRate)
                tone += std::sin(2 * M_PI * k * phase) / (k * k);
        const double env = std::min(1.0, u / 0.002) * std::exp(-u / 0.075);
        const double zap = hp.Run(noise.Next()).high * std::exp(-u / 0.01) * 0.5;
        const double v = (tone * 0.9 + zap) * env;
        out.Add(i, v, 0);
        // A short slap echo to the right.
        const size_t e = i + static_cast<size_t>(0.06 * kRate);
        if (e < out.size())
            out.Add(e, v * 0.3, 0.6);
    }
    FadeOut(out, 0.08);
    PeakTo(out, -2.0);
    return out;
}

Stereo RenderLockTone() {
    // Heard as its first 33 ms over and over while a target stays locked, and
    // cut off each time: a chime with a soft attack that has already fallen to
    // a quarter by the cut, so the restarts tick softly. Heard whole, a second,
    // higher blip follows.
    const double len = 0.24;
    Stereo out(static_cast<size_t>(len * kRate));
    const double f1 = MidiHz(88), f2 = MidiHz(95); // E6, B6
    for (size_t i = 0; i < out.size(); ++i) {
        const double u = i / double(kRate);
        const double a1 = (u < 0.004 ? 0.5 - 0.5 * std::cos(M_PI * u / 0.004) : 1.0) *
                          (0.28 + 0.72 * std::exp(-u / 0.014)) * std::exp(-u / 0.12);
        const double tone1 = std::sin(2 * M_PI * f1 * u) + 0.18 * std::sin(4 * M_PI * f1 * u) +
                             0.05 * std::sin(6 * M_PI * f1 * u);
        double v = tone1 * a1;
        const double u2 = u - 0.07;
        if (u2 > 0) {
            const double a2 =
                (u2 < 0.004 ? 0.5 - 0.5 * std::cos(M_PI * u2 / 0.004) : 1.0) * std::exp(-u2 / 0.05);
            v += (std::sin(2 * M_PI * f2 * u2) + 0.15 * std::sin(4 * M_PI * f2 * u2)) * a2 * 0.7;
        }
        out.l[i] = static_cast<float>(v);
        out.r[i] = static_cast<float>(v);
    }
    FadeOut(out, 0.06);
    PeakTo(out, -4.0);
    return out;
}
