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
    // Restarted by every hit, up to several a second, so it is short, centred
    // and pitched: a knock whose pitch falls from 640 to 300 Hz over its first
    // 120 ms, a small burst of noise for the crack, and a quiet tail that a
    // restart may cut anywhere. The glide sits in no key, so it fits all three
    // pieces; a faint difference between the sides keeps it from sounding
    // like a click in the middle of the head.
    const double len = 0.45;
    Stereo out(static_cast<size_t>(len * kRate));
    Noise noise(0xB0B2);
    Svf crack, tailL, tailR, smooth;
    crack.Set(2600, 0.9);
    tailL.Set(900, 0.7);
    tailR.Set(950, 0.7);
    smooth.Set(11000, 0.6);
    double phase = 0, phase2 = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double u = i / double(kRate);
        const double hz = 300 + 340 * std::exp(-u / 0.045);
        phase += hz / kRate;
        phase2 += 2.02 * hz / kRate;
        const double knock = (std::sin(2 * M_PI * phase) +
                              0.35 * std::sin(2 * M_PI * phase2) * std::exp(-u / 0.03)) *
                             std::exp(-u / 0.07);
        const double burst = crack.Run(noise.Next()).band * std::exp(-u / 0.012) * 1.4;
        const double rumble = noise.Next();
        const double env = std::exp(-u / 0.12) * 0.35;
        const double l = tailL.Run(rumble).low * env, r = tailR.Run(rumble).low * env;
        const double attack = std::min(1.0, u / 0.0015);
        const double mid = smooth.Run(std::tanh((knock + burst) * 1.3)).low * attack;
        out.l[i] = static_cast<float>(mid + l);
        out.r[i] = static_cast<float>(mid + r);
    }
    FadeOut(out, 0.2);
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
    // starts a sound only at a buffer's start (1024 frames, 23 ms): one
    // buffer long, so a restart plays it whole and none can click, and a run
    // of restarts joins into a soft tone that pulses where the frames skip a
    // buffer. A rounded sine at 1765 Hz (41 periods a buffer, so two buffers
    // in a row meet in phase) with a little octave for presence; flat between
    // 3 ms ramps, the ends exactly zero.
    const size_t n = 990;
    Stereo out(n);
    const double f1 = 41.0 * kRate / 1024;
    const double ramp = 0.003 * kRate;
    for (size_t i = 0; i < n; ++i) {
        const double u = i / double(kRate);
        const double edge = std::min<double>(i, n - 1 - i);
        const double env = edge < ramp ? 0.5 - 0.5 * std::cos(M_PI * edge / ramp) : 1.0;
        const double v =
            (std::sin(2 * M_PI * f1 * u) + 0.18 * std::sin(4 * M_PI * f1 * u + 0.5)) * env;
        out.l[i] = static_cast<float>(v);
        out.r[i] = static_cast<float>(v);
    }
    PeakTo(out, kLockPeak);
    return out;
}
