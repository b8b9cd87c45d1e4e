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
    // Restarted by every hit, often a few frames apart, so its weight sits in
    // the first 150 ms: a short thump under a dense burst of noise, then a
    // quiet crackling tail that a restart may cut anywhere.
    const double len = 0.6;
    Stereo out(static_cast<size_t>(len * kRate));
    Noise noise(0xB0B2);
    Svf lpL, lpR, crackle, smoothL, smoothR;
    crackle.Set(3000, 1.5);
    smoothL.Set(12000, 0.6);
    smoothR.Set(12000, 0.6);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double u = i / double(kRate);
        phase += (45 + 100 * std::exp(-u / 0.04)) / kRate;
        const double thump = std::sin(2 * M_PI * phase) * std::exp(-u / 0.09);
        if (i % 16 == 0) {
            const double fc = 300 + 6000 * std::exp(-u / 0.06);
            lpL.Set(fc, 0.8);
            lpR.Set(fc * 0.9, 0.8);
        }
        const double env =
            std::min(1.0, u / 0.002) * (0.6 * std::exp(-u / 0.1) + 0.4 * std::exp(-u / 0.3));
        const double nl = lpL.Run(noise.Next()).low * env, nr = lpR.Run(noise.Next()).low * env;
        double c = 0;
        if (noise.Next() > 0.997 - 0.004 * std::exp(-u / 0.15))
            c = noise.Next() * 3 * std::exp(-u / 0.25);
        c = crackle.Run(c).band * 2.0;
        // Saturated for density, then smoothed, so the encoder has no sharp
        // edges to overshoot on.
        const double l = std::tanh((thump * 0.35 + nl * 2.4 + c) * 1.6);
        const double r = std::tanh((thump * 0.35 + nr * 2.4 - c) * 1.6);
        out.l[i] = static_cast<float>(smoothL.Run(l).low);
        out.r[i] = static_cast<float>(smoothR.Run(r).low);
    }
    FadeOut(out, 0.3);
    PeakTo(out, kExplosionPeak);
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
    // Restarted in every frame while a target stays locked, and the mixer
    // starts a sound only at a buffer's start: a soft tick shorter than one
    // buffer (1024 frames, 23 ms), which starts and ends at zero, so every
    // restart plays it whole and none can click. Two bell-like partials under
    // a raised-cosine attack and a decay that lands on zero.
    const double len = 0.018;
    Stereo out(static_cast<size_t>(len * kRate));
    const double f1 = 1760, f2 = 1760 * 2.76;
    for (size_t i = 0; i < out.size(); ++i) {
        const double u = i / double(kRate);
        const double attack = u < 0.002 ? 0.5 - 0.5 * std::cos(M_PI * u / 0.002) : 1.0;
        const double x = u / len;
        const double decay = std::exp(-u / 0.004) * (0.5 + 0.5 * std::cos(M_PI * x));
        const double v = (std::sin(2 * M_PI * f1 * u) +
                          0.25 * std::sin(2 * M_PI * f2 * u) * std::exp(-u / 0.002)) *
                         attack * decay;
        out.l[i] = static_cast<float>(v);
        out.r[i] = static_cast<float>(v);
    }
    PeakTo(out, kLockPeak);
    return out;
}
