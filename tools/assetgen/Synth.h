// A small offline synthesiser: band-limited oscillators, a state-variable
// filter, envelopes, noise, delay and reverb, stereo width and a loudness
// meter. Everything renders into whole buffers at 44.1 kHz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kRate = 44100;

struct Stereo {
    std::vector<float> l, r;
    explicit Stereo(size_t frames = 0) : l(frames, 0.0f), r(frames, 0.0f) {}
    size_t size() const { return l.size(); }
    // Adds a mono sample at `i`, panned with constant power (-1 left .. +1 right).
    void Add(size_t i, double v, double pan);
    void Mix(const Stereo& other, double gain);
};

double MidiHz(double note);
double DbGain(double db);

enum class Wave { Saw, Square, Triangle };

// A wavetable oscillator whose table holds only the harmonics that fit below
// the Nyquist frequency for its pitch, so it never aliases.
class Oscillator {
public:
    Oscillator(Wave wave, double hz, double phase = 0.0);
    void SetHz(double hz); // keeps the table chosen at construction
    double Next();

private:
    const std::vector<float>* table_;
    double phase_, step_;
};

// Topology-preserving state-variable filter.
class Svf {
public:
    void Set(double hz, double q);
    struct Out {
        double low, band, high;
    };
    Out Run(double in);

private:
    double k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

// White noise in [-1, 1) from a fixed seed.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    double Next();

private:
    std::uint32_t state_;
};

// Attack (raised cosine), decay to sustain, release after `gate` seconds.
double Adsr(double t, double gate, double a, double d, double s, double r);

// Effects that work in place on a whole buffer.
void PingPongDelay(Stereo& buf, double seconds, double feedback, double damp_hz);
void Reverb(Stereo& buf, double room, double damp, double width);
void HighPass(Stereo& buf, double hz);
void FadeOut(Stereo& buf, double seconds); // raised-cosine to exactly zero

// A tone control of the whole mix: shelves, bells and a low-pass, in order.
struct EqBand {
    enum Kind { LowShelf, HighShelf, Bell, LowPass } kind;
    double hz, db, q; // db unused by LowPass
};
void Equalise(Stereo& buf, const std::vector<EqBand>& bands);

// Integrated loudness in LUFS (K-weighted, gated), and the sample peak.
double IntegratedLoudness(const Stereo& buf);
double Peak(const Stereo& buf);

// Sets the side signal to `sideDb` under the mid, by energy over the whole buffer.
void Widen(Stereo& buf, double sideDb);

// A memoryless soft knee: samples under `kneeDb` pass untouched, louder ones
// bend smoothly so that none passes `ceilingDb`. It rides no gain, so nothing
// around a peak pumps.
void SoftKnee(Stereo& buf, double kneeDb, double ceilingDb);

// Bends the peaks from `from` to `to` seconds under `ceiling` dBFS with the
// soft knee, faded in and out over 50 ms, leaving the rest as it is.
void CapSpan(Stereo& buf, double from, double to, double ceiling);

// Scales to `lufs`, rounding the few peaks above `ceiling` dBFS with the soft
// knee, until both hold.
void Master(Stereo& buf, double lufs, double ceiling);
