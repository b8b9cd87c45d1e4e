/*
 * Generates tones, noise and envelopes one sample at a time, and reworks whole stereo buffers in
 * place. Oscillators only step through band-limited wavetables, which are built on first use and
 * shared through a cache that lives as long as the program. Filters and effects carry state from
 * sample to sample, so samples must go through them in order. Loudness is set in a loop that
 * measures, applies gain, bends the peaks and filters, because each of these steps disturbs what
 * the others achieved. Run that loop after any effect that changes the level.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kTableSize = 4096;

// Harmonic counts are rounded down to a quarter-octave ladder so the number of
// tables stays small; rounding down keeps every partial below Nyquist.
int LadderHarmonics(double hz) {
    // At 440 Hz this gives 46.1, which the ladder takes to step 22, or 2^5.5 = 45.25, so 45
    // harmonics with the top one at 19,800 Hz. The max keeps a zero pitch from dividing by zero.
    const double most = 0.46 * kRate / std::max(hz, 1.0);
    if (most < 1)
        return 1;
    const int step = static_cast<int>(std::floor(std::log2(most) * 4.0));
    // The small addend keeps a whole-number rung, such as 2^4 = 16, from being floored to 15 by
    // rounding error.
    return std::max(1, static_cast<int>(std::floor(std::exp2(step / 4.0) + 1e-9)));
}

const std::vector<float>& Table(Wave wave, int harmonics) {
    // Entries are never erased and each vector sits behind its own pointer, so a returned
    // reference stays valid while the map grows. Oscillators rely on this, as they keep the
    // address.
    static std::map<std::pair<int, int>, std::unique_ptr<std::vector<float>>> cache;
    static std::vector<double> sine;
    if (sine.empty()) {
        sine.resize(kTableSize);
        for (int i = 0; i < kTableSize; ++i)
            sine[i] = std::sin(2 * M_PI * i / kTableSize);
    }
    // A table of 4096 steps can only hold partials below 2048, so very low pitches stop at 2047
    // harmonics.
    harmonics = std::min(harmonics, kTableSize / 2 - 1);
    auto& slot = cache[{static_cast<int>(wave), harmonics}];
    if (slot)
        return *slot;
    std::vector<double> acc(kTableSize, 0.0);
    for (int k = 1; k <= harmonics; ++k) {
        double amp = 0;
        int phase = 0; // in table steps, a quarter table is a cosine
        switch (wave) {
            case Wave::Saw:
                amp = 1.0 / k;
                break;
            case Wave::Square:
                amp = (k % 2) ? 1.0 / k : 0.0;
                break;
            case Wave::Triangle:
                amp = (k % 2) ? 1.0 / (static_cast<double>(k) * k) : 0.0;
                phase = kTableSize / 4;
                break;
        }
        if (amp == 0)
            continue;
        // Lanczos sigma softens the top partials so the edges do not ring.
        const double x = M_PI * k / (harmonics + 1);
        amp *= std::sin(x) / x;
        // The k-th partial reads the one sine cycle k steps at a time and wraps: for k = 3 with no
        // phase offset, i = 2000 lands on 6000 % 4096 = 1904.
        for (int i = 0; i < kTableSize; ++i)
            acc[i] += amp * sine[(static_cast<long>(k) * i + phase) % kTableSize];
    }
    double peak = 1e-9;
    for (double v : acc)
        peak = std::max(peak, std::fabs(v));
    // The extra last entry repeats the first, so interpolation at index 4095 can read its
    // right-hand neighbour without a wrap test.
    slot = std::make_unique<std::vector<float>>(kTableSize + 1);
    for (int i = 0; i < kTableSize; ++i)
        (*slot)[i] = static_cast<float>(acc[i] / peak);
    (*slot)[kTableSize] = (*slot)[0];
    return *slot;
}

} // namespace

void Stereo::Add(size_t i, double v, double pan) {
    // Samples past the end are dropped, so a note's tail may run over the end of the buffer.
    if (i >= l.size())
        return;
    // Pan becomes an angle from 0 to a quarter turn. The factor of root two makes the centre
    // unity: at pan 0 both sides get v, while at -1 the left gets 1.414 v and the right nothing.
    const double a = (pan + 1) * M_PI / 4;
    l[i] += static_cast<float>(v * std::cos(a) * M_SQRT2);
    r[i] += static_cast<float>(v * std::sin(a) * M_SQRT2);
}

void Stereo::Mix(const Stereo& other, double gain) {
    const size_t n = std::min(size(), other.size());
    for (size_t i = 0; i < n; ++i) {
        l[i] += static_cast<float>(other.l[i] * gain);
        r[i] += static_cast<float>(other.r[i] * gain);
    }
}

double MidiHz(double note) {
    return 440.0 * std::exp2((note - 69) / 12.0);
}
double DbGain(double db) {
    return std::pow(10.0, db / 20.0);
}

// Phase counts in cycles, not radians, and must start in [0, 1), because Next indexes the table
// before it wraps.
Oscillator::Oscillator(Wave wave, double hz, double phase)
    : table_(&Table(wave, LadderHarmonics(hz))), phase_(phase), step_(hz / kRate) {}

void Oscillator::SetHz(double hz) {
    // For an upward glide, construct at the highest pitch: the 45 partials picked at 440 Hz
    // already reach 22,050 Hz, the Nyquist limit, at 490 Hz.
    step_ = hz / kRate;
}

double Oscillator::Next() {
    const double pos = phase_ * kTableSize;
    const int i = static_cast<int>(pos);
    const double f = pos - i;
    const double v = (*table_)[i] + ((*table_)[i + 1] - (*table_)[i]) * f;
    phase_ += step_;
    phase_ -= std::floor(phase_);
    return v;
}

void Svf::Set(double hz, double q) {
    // The tangent below runs off to infinity at half the sample rate, so the cutoff stops at
    // 19,845 Hz. Only coefficients change here, so the cutoff can move between samples without
    // resetting the filter's memory. q must not be zero.
    hz = std::clamp(hz, 10.0, 0.45 * kRate);
    const double g = std::tan(M_PI * hz / kRate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

Svf::Out Svf::Run(double in) {
    const double v3 = in - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    // Both integrator states are updated only after v1 and v2 are worked out from the old ones.
    // The high output is then what the damped band and the low leave of the input.
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {v2, v1, in - k_ * v1 - v2};
}

double Noise::Next() {
    // A nonzero state never becomes zero under these shifts, while zero would stay zero for good;
    // hence the constructor swaps a zero seed for 1.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits, 0 to 16,777,215, are scaled to run from -1 to just under 1.
    return (state_ >> 8) * (2.0 / 16777216.0) - 1.0;
}

double Adsr(double t, double gate, double a, double d, double s, double r) {
    auto held = [&](double u) {
        if (u < 0)
            return 0.0;
        if (u < a)
            return 0.5 - 0.5 * std::cos(M_PI * u / a);
        // Here d is a time constant, not a length: with s = 0.5 the level is about 0.68 after d
        // seconds and keeps nearing 0.5. At u = a the value is 1, so it joins the attack without a
        // step.
        return s + (1 - s) * std::exp(-(u - a) / std::max(d, 1e-6));
    };
    if (t < gate)
        return held(t);
    // The release starts from the level reached at the gate, so a note let go halfway through its
    // attack falls from 0.5 and does not jump to the sustain level.
    const double from = held(gate);
    const double u = t - gate;
    if (u >= r)
        return 0.0;
    // Exponential fall that reaches exactly zero at the end of the release.
    const double e = std::exp(-5.0 * u / r), end = std::exp(-5.0);
    return from * (e - end) / (1 - end);
}

void PingPongDelay(Stereo& buf, double seconds, double feedback, double damp_hz) {
    // The delay must come to at least one frame, as the loop reads the lines at once; 0.25 s gives
    // 11,025 frames.
    const size_t d = static_cast<size_t>(seconds * kRate);
    std::vector<float> dl(d, 0.0f), dr(d, 0.0f);
    const double c = std::exp(-2 * M_PI * damp_hz / kRate);
    double zl = 0, zr = 0;
    size_t p = 0;
    for (size_t i = 0; i < buf.size(); ++i) {
        const double outl = dl[p], outr = dr[p];
        zl = outl + c * (zl - outl);
        zr = outr + c * (zr - outr);
        // The input enters on the left; each repeat crosses to the other side.
        dl[p] = static_cast<float>(buf.l[i] * 0.5 + buf.r[i] * 0.5 + zr * feedback);
        dr[p] = static_cast<float>(zl * feedback);
        // Only the echoes are written back, after the input has been read, so a caller who wants
        // the dry sound must keep a copy. A click sounds on the left after d frames, then on the
        // right after 2d, scaled by the feedback and damped.
        buf.l[i] = static_cast<float>(outl);
        buf.r[i] = static_cast<float>(outr);
        if (++p == d)
            p = 0;
    }
}

namespace {

// Freeverb-style: parallel damped combs, then allpasses, per channel.
class ReverbChannel {
public:
    ReverbChannel(int spread, double room, double damp) : room_(room), damp_(damp) {
        static const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static const int alls[] = {556, 441, 341, 225};
        for (int c : combs)
            comb_.push_back({std::vector<float>(c + spread, 0.0f), 0, 0.0});
        for (int a : alls)
            all_.push_back({std::vector<float>(a + spread, 0.0f), 0});
    }
    double Run(double in) {
        double out = 0;
        for (Comb& c : comb_) {
            const double y = c.buf[c.p];
            c.z = y * (1 - damp_) + c.z * damp_;
            // The feedback goes through the one-pole low-pass above, so highs die sooner than
            // lows. room must stay below 1 for the tail to decay.
            c.buf[c.p] = static_cast<float>(in + c.z * room_);
            if (++c.p == c.buf.size())
                c.p = 0;
            out += y;
        }
        for (All& a : all_) {
            const double b = a.buf[a.p];
            a.buf[a.p] = static_cast<float>(out + b * 0.5);
            out = b - out;
            if (++a.p == a.buf.size())
                a.p = 0;
        }
        return out;
    }

private:
    struct Comb {
        std::vector<float> buf;
        size_t p;
        double z;
    };
    struct All {
        std::vector<float> buf;
        size_t p;
    };
    std::vector<Comb> comb_;
    std::vector<All> all_;
    double room_, damp_;
};

} // namespace

void Reverb(Stereo& buf, double room, double damp, double width) {
    // The right channel's lines are 23 samples longer, so the same mono input gives two tails that
    // differ, which is where the stereo width comes from.
    ReverbChannel left(0, room, damp), right(23, room, damp);
    // Width 1 keeps the two tails apart; width 0 gives half of each to both sides, which is mono.
    // As with the delay, the dry signal is replaced.
    const double w1 = (1 + width) / 2, w2 = (1 - width) / 2;
    for (size_t i = 0; i < buf.size(); ++i) {
        const double in = (buf.l[i] + buf.r[i]) * 0.015;
        const double a = left.Run(in), b = right.Run(in);
        buf.l[i] = static_cast<float>(a * w1 + b * w2);
        buf.r[i] = static_cast<float>(b * w1 + a * w2);
    }
}

void HighPass(Stereo& buf, double hz) {
    Svf fl, fr;
    fl.Set(hz, 0.7071);
    fr.Set(hz, 0.7071);
    for (size_t i = 0; i < buf.size(); ++i) {
        buf.l[i] = static_cast<float>(fl.Run(buf.l[i]).high);
        buf.r[i] = static_cast<float>(fr.Run(buf.r[i]).high);
    }
}

void FadeOut(Stereo& buf, double seconds) {
    const size_t n = std::min(buf.size(), static_cast<size_t>(seconds * kRate));
    const size_t start = buf.size() - n;
    for (size_t i = start; i < buf.size(); ++i) {
        // Counting from 1 makes t exactly 1 on the last frame, where the gain reaches zero.
        const double t = static_cast<double>(i - start + 1) / n;
        const double g = 0.5 + 0.5 * std::cos(M_PI * t);
        buf.l[i] = static_cast<float>(buf.l[i] * g);
        buf.r[i] = static_cast<float>(buf.r[i] * g);
    }
}

namespace {

struct Biquad {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double Run(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages, designed for our sample rate.
void KWeighting(Biquad& shelf, Biquad& hp) {
    {
        const double g = 3.999843853973347, fc = 1681.974450955533, q = 0.7071752369554196;
        const double A = std::pow(10, g / 40), w0 = 2 * M_PI * fc / kRate,
                     al = std::sin(w0) / (2 * q);
        const double cw = std::cos(w0), sa = 2 * std::sqrt(A) * al;
        const double a0 = (A + 1) - (A - 1) * cw + sa;
        shelf = {A * ((A + 1) + (A - 1) * cw + sa) / a0, -2 * A * ((A - 1) + (A + 1) * cw) / a0,
                 A * ((A + 1) + (A - 1) * cw - sa) / a0, 2 * ((A - 1) - (A + 1) * cw) / a0,
                 ((A + 1) - (A - 1) * cw - sa) / a0};
    }
    {
        const double fc = 38.13547087602444, q = 0.5003270373238773;
        const double w0 = 2 * M_PI * fc / kRate, al = std::sin(w0) / (2 * q), cw = std::cos(w0);
        const double a0 = 1 + al;
        hp = {(1 + cw) / 2 / a0, -(1 + cw) / a0, (1 + cw) / 2 / a0, -2 * cw / a0, (1 - al) / a0};
    }
}

// Cookbook biquads (R. Bristow-Johnson's formulas).
Biquad Design(const EqBand& b) {
    // A is the square root of the linear gain, hence 40 and not 20: the shelf and bell formulas
    // apply it twice.
    const double A = std::pow(10, b.db / 40), w0 = 2 * M_PI * b.hz / kRate;
    const double cw = std::cos(w0), al = std::sin(w0) / (2 * b.q), sa = 2 * std::sqrt(A) * al;
    double b0, b1, b2, a0, a1, a2;
    switch (b.kind) {
        case EqBand::LowShelf:
            b0 = A * ((A + 1) - (A - 1) * cw + sa);
            b1 = 2 * A * ((A - 1) - (A + 1) * cw);
            b2 = A * ((A + 1) - (A - 1) * cw - sa);
            a0 = (A + 1) + (A - 1) * cw + sa;
            a1 = -2 * ((A - 1) + (A + 1) * cw);
            a2 = (A + 1) + (A - 1) * cw - sa;
            break;
        case EqBand::HighShelf:
            b0 = A * ((A + 1) + (A - 1) * cw + sa);
            b1 = -2 * A * ((A - 1) + (A + 1) * cw);
            b2 = A * ((A + 1) + (A - 1) * cw - sa);
            a0 = (A + 1) - (A - 1) * cw + sa;
            a1 = 2 * ((A - 1) - (A + 1) * cw);
            a2 = (A + 1) - (A - 1) * cw - sa;
            break;
        case EqBand::Bell:
            b0 = 1 + al * A;
            b1 = -2 * cw;
            b2 = 1 - al * A;
            a0 = 1 + al / A;
            a1 = -2 * cw;
            a2 = 1 - al / A;
            break;
        case EqBand::LowPass:
        default:
            b0 = (1 - cw) / 2;
            b1 = 1 - cw;
            b2 = (1 - cw) / 2;
            a0 = 1 + al;
            a1 = -2 * cw;
            a2 = 1 - al;
            break;
    }
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

} // namespace

void Equalise(Stereo& buf, const std::vector<EqBand>& bands) {
    for (const EqBand& band : bands) {
        // The copy takes the coefficients and the still-zero state, giving each channel its own
        // memory.
        Biquad l = Design(band), r = l;
        for (size_t i = 0; i < buf.size(); ++i) {
            buf.l[i] = static_cast<float>(l.Run(buf.l[i]));
            buf.r[i] = static_cast<float>(r.Run(buf.r[i]));
        }
    }
}

double IntegratedLoudness(const Stereo& buf) {
    Biquad s1, h1, s2, h2;
    KWeighting(s1, h1);
    KWeighting(s2, h2);
    const size_t n = buf.size();
    std::vector<double> sq(n);
    for (size_t i = 0; i < n; ++i) {
        const double a = h1.Run(s1.Run(buf.l[i])), b = h2.Run(s2.Run(buf.r[i]));
        sq[i] = a * a + b * b;
    }
    // Blocks last 0.4 s (17,640 frames) and start every 4,410, so neighbours overlap by three
    // quarters. A buffer shorter than one block yields none and reads about -200.7 LUFS.
    const size_t block = kRate * 4 / 10, hop = block / 4;
    std::vector<double> blocks;
    for (size_t s = 0; s + block <= n; s += hop) {
        double e = 0;
        for (size_t i = s; i < s + block; ++i)
            e += sq[i];
        blocks.push_back(e / block);
    }
    auto lufs = [](double e) { return -0.691 + 10 * std::log10(std::max(e, 1e-20)); };
    auto gated_mean = [&](double gate) {
        double sum = 0;
        int count = 0;
        for (double e : blocks)
            if (lufs(e) > gate)
                sum += e, ++count;
        return count ? sum / count : 0.0;
    };
    // The first mean skips near-silence; the second also skips blocks 10 LU below it. With a first
    // mean of -14, blocks at or under -24 no longer count, so quiet passages do not pull the
    // figure down.
    const double rel = lufs(gated_mean(-70.0)) - 10.0;
    return lufs(gated_mean(std::max(rel, -70.0)));
}

double Peak(const Stereo& buf) {
    double p = 0;
    for (size_t i = 0; i < buf.size(); ++i)
        p = std::max({p, std::fabs(double(buf.l[i])), std::fabs(double(buf.r[i]))});
    return p;
}

void Widen(Stereo& buf, double sideDb) {
    double mid = 0, side = 0;
    for (size_t i = 0; i < buf.size(); ++i) {
        const double m = (buf.l[i] + buf.r[i]) * 0.5, s = (buf.l[i] - buf.r[i]) * 0.5;
        mid += m * m;
        side += s * s;
    }
    if (mid <= 0 || side <= 0)
        return;
    // With mid energy 4, side energy 1 and sideDb -6, this is 2 x 0.501, about 1: the side already
    // sat 6 dB under. The mid is untouched, so the mono sum stays the same.
    const double g = std::sqrt(mid / side) * DbGain(sideDb);
    for (size_t i = 0; i < buf.size(); ++i) {
        const double m = (buf.l[i] + buf.r[i]) * 0.5, s = (buf.l[i] - buf.r[i]) * 0.5 * g;
        buf.l[i] = static_cast<float>(m + s);
        buf.r[i] = static_cast<float>(m - s);
    }
}

void SoftKnee(Stereo& buf, double kneeDb, double ceilingDb) {
    const double t = DbGain(kneeDb), room = DbGain(ceilingDb) - t;
    auto bend = [&](float v) {
        const double a = std::fabs(v);
        if (a <= t)
            return v;
        // The tanh starts with slope 1, so the curve leaves the straight part without a corner.
        // With t = 0.5 and room = 0.3, an input of 0.8 comes out near 0.73. The ceiling must lie
        // above the knee.
        const double out = t + room * std::tanh((a - t) / room);
        return static_cast<float>(v < 0 ? -out : out);
    };
    for (size_t i = 0; i < buf.size(); ++i) {
        buf.l[i] = bend(buf.l[i]);
        buf.r[i] = bend(buf.r[i]);
    }
}

namespace {

// The overtones of bent peaks, taken off again: a decoder, which keeps less
// of the top than we do, would otherwise rebuild the peaks higher.
void SmoothTop(Stereo& buf) {
    Equalise(buf, {{EqBand::LowPass, 18000, 0, 0.7071}, {EqBand::LowPass, 18000, 0, 0.7071}});
}

} // namespace

void CapSpan(Stereo& buf, double from, double to, double ceiling) {
    const size_t fade = kRate / 20;
    const size_t a = std::min(buf.size(), static_cast<size_t>(std::max(0.0, from) * kRate));
    const size_t b = std::min(buf.size(), static_cast<size_t>(to * kRate));
    if (a >= b)
        return;
    Stereo span(b - a);
    std::copy(buf.l.begin() + a, buf.l.begin() + b, span.l.begin());
    std::copy(buf.r.begin() + a, buf.r.begin() + b, span.r.begin());
    // The low-pass can lift peaks again after the bend, so the knee aims 1 dB under the ceiling
    // and the peak is measured afresh before each pass.
    for (int pass = 0; pass < 8 && Peak(span) > DbGain(ceiling); ++pass) {
        SoftKnee(span, ceiling - 4.5, ceiling - 1.0);
        SmoothTop(span);
    }
    // This throws before anything is copied back, so a failed span leaves the buffer as it was.
    if (Peak(span) > DbGain(ceiling + 0.1))
        throw std::runtime_error("a track's span from " + std::to_string(from) +
                                 " s stays above its ceiling; it needs taking down");
    for (size_t i = 0; i < span.size(); ++i) {
        // Distance to the nearer end of the span. An end that is also the buffer's own end counts
        // as fully faded in, since there is no neighbouring sound to join.
        const size_t edge = std::min(a > 0 ? i : fade, b < buf.size() ? span.size() - 1 - i : fade);
        const double w = edge < fade ? 0.5 - 0.5 * std::cos(M_PI * edge / fade) : 1.0;
        buf.l[a + i] = static_cast<float>(buf.l[a + i] * (1 - w) + span.l[i] * w);
        buf.r[a + i] = static_cast<float>(buf.r[a + i] * (1 - w) + span.r[i] * w);
    }
}

void Master(Stereo& buf, double lufs, double ceiling) {
    for (int pass = 0; pass < 12; ++pass) {
        // Measured again on every pass, because bending and filtering lower the loudness; the gain
        // that restores it may push peaks over the ceiling once more.
        const double gain = DbGain(lufs - IntegratedLoudness(buf));
        for (size_t i = 0; i < buf.size(); ++i) {
            buf.l[i] = static_cast<float>(buf.l[i] * gain);
            buf.r[i] = static_cast<float>(buf.r[i] * gain);
        }
        if (Peak(buf) <= DbGain(ceiling))
            return;
        SoftKnee(buf, ceiling - 4.5, ceiling - 1.0);
        SmoothTop(buf);
    }
    // Reached only when twelve passes were not enough. The last one ended with a bend and no new
    // gain, so a peak within 0.1 dB of the ceiling is accepted.
    const double peak = 20 * std::log10(std::max(Peak(buf), 1e-9));
    if (peak > ceiling + 0.1)
        throw std::runtime_error("a track peaks at " + std::to_string(peak) +
                                 " dBFS at its loudness; its loudest parts need taking down");
}
