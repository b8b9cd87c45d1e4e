#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Sounds.h"

namespace {

// The parts a section may play.
enum Part : unsigned {
    Kick = 1,
    Snare = 2,
    Hats = 4,
    Bass = 8,
    Arp = 16,
    Pad = 32,
    Lead = 64,
    Roll = 128,    // a snare roll through the section's last bar
    Riser = 256,   // a noise sweep over the whole section
    Crash = 512,   // a crash on the section's first beat
    Gallop = 1024, // sixteenth-note bass and hats
    Double = 2048, // the lead doubled an octave below, for the last climb
};

struct Section {
    int bars;
    unsigned parts;
    double bright; // opens the arpeggio's filter, 0..1
};

struct Song {
    double bpm;
    std::vector<std::vector<int>> chords; // one chord a bar, cycled; lowest note is the root
    std::string melody;                   // eight bars, "NOTE:sixteenths" or ".:sixteenths"
    std::vector<Section> sections;
    double leadDrive; // how hard the lead's saw is pushed
    unsigned seed;
    std::vector<int> arp; // chord tone per sixteenth: 0-2 the chord, 3 the octave above
    Wave leadWave;
};

int NoteNumber(const std::string& name) {
    static const int base[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        throw std::runtime_error("bad note " + name);
    int n = base[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#')
        n += 1, ++i;
    return n + 12 * (std::stoi(name.substr(i)) + 1);
}

struct NoteEvent {
    int step, length, note; // in sixteenths from the phrase start; note -1 is a rest
};

std::vector<NoteEvent> ParseMelody(const std::string& text) {
    std::vector<NoteEvent> out;
    std::istringstream in(text);
    std::string tok;
    int step = 0;
    while (in >> tok) {
        const size_t colon = tok.find(':');
        if (colon == std::string::npos)
            throw std::runtime_error("bad melody token " + tok);
        const int len = std::stoi(tok.substr(colon + 1));
        const std::string name = tok.substr(0, colon);
        if (name != ".")
            out.push_back({step, len, NoteNumber(name)});
        step += len;
    }
    if (step != 128)
        throw std::runtime_error("melody is not eight bars");
    return out;
}

// The band: each instrument renders one note straight into its bus.
class Band {
public:
    Band(size_t frames, unsigned seed)
        : drums(frames), music(frames), pads(frames), delaySend(frames), verbSend(frames),
          noise_(seed) {}

    Stereo drums, music, pads, delaySend, verbSend;
    std::vector<double> kicks; // times, for the pump of the pads and bass

    void PlayKick(double t) {
        kicks.push_back(t);
        const size_t s = At(t);
        double phase = 0;
        for (size_t i = 0; i < Len(0.45); ++i) {
            const double u = i / double(kRate);
            const double hz = 44 + 120 * std::exp(-u / 0.035);
            phase += hz / kRate;
            const double body = std::sin(2 * M_PI * phase) * std::exp(-u / 0.22) * Fade(u, 0.45);
            const double click = noise_.Next() * std::exp(-u / 0.0025) * 0.35;
            drums.Add(s + i, (body + click) * 0.95 * Soft(u, 0.0015), 0);
        }
    }

    void PlaySnare(double t, double vel) {
        const size_t s = At(t);
        Svf band;
        band.Set(2400, 0.8);
        double phase = 0;
        for (size_t i = 0; i < Len(0.3); ++i) {
            const double u = i / double(kRate);
            phase += (190 + 60 * std::exp(-u / 0.01)) / kRate;
            const double body = std::sin(2 * M_PI * phase) * std::exp(-u / 0.045);
            const Svf::Out f = band.Run(noise_.Next());
            const double rattle = (f.band * 0.9 + f.high * 0.35) * std::exp(-u / 0.09);
            const double v = (body * 0.55 + rattle) * vel * Soft(u, 0.001) * Fade(u, 0.3);
            drums.Add(s + i, v * 0.5, 0.05);
            verbSend.Add(s + i, v * 0.25, 0);
        }
    }

    void PlayHat(double t, bool open, double vel, double pan) {
        const size_t s = At(t);
        const double len = open ? 0.32 : 0.07, decay = open ? 0.11 : 0.018;
        Svf hp;
        hp.Set(7800, 0.9);
        for (size_t i = 0; i < Len(len); ++i) {
            const double u = i / double(kRate);
            const double v =
                hp.Run(noise_.Next()).high * std::exp(-u / decay) * Fade(u, len) * Soft(u, 0.0008);
            drums.Add(s + i, v * 0.2 * vel, pan);
        }
    }

    void PlayCrash(double t) {
        const size_t s = At(t);
        Svf hp;
        hp.Set(4200, 0.6);
        for (size_t i = 0; i < Len(2.6); ++i) {
            const double u = i / double(kRate);
            const double v =
                hp.Run(noise_.Next()).high * std::exp(-u / 0.8) * Fade(u, 2.6) * Soft(u, 0.002);
            drums.Add(s + i, v * 0.22, -0.3);
            drums.Add(s + i, v * 0.22, 0.3);
            verbSend.Add(s + i, v * 0.15, 0);
        }
    }

    void PlayRiser(double t0, double t1) {
        const size_t s = At(t0), n = Len(t1 - t0);
        Svf bp;
        for (size_t i = 0; i < n; ++i) {
            const double x = double(i) / n;
            bp.Set(300 * std::pow(30.0, x), 1.6);
            const double v = bp.Run(noise_.Next()).band * x * x * 0.22 * Soft(x, 0.02) *
                             Fade(double(i) / kRate, double(n) / kRate);
            drums.Add(s + i, v, std::sin(x * 12) * 0.4);
            verbSend.Add(s + i, v * 0.4, 0);
        }
    }

    void PlayBass(double t, double len, int note, double bright) {
        const size_t s = At(t);
        const double hz = MidiHz(note);
        Oscillator a(Wave::Saw, hz * 0.9965), b(Wave::Saw, hz * 1.0035, 0.37);
        Oscillator sub(Wave::Triangle, hz / 2);
        Svf lp;
        for (size_t i = 0; i < Len(len + 0.04); ++i) {
            const double u = i / double(kRate);
            if (i % 32 == 0)
                lp.Set(140 + (500 + 2200 * bright) * std::exp(-u / 0.09), 1.3);
            const double raw = (a.Next() + b.Next()) * 0.5;
            const double env = Adsr(u, len, 0.003, 0.12, 0.75, 0.035);
            const double v = (lp.Run(raw).low * 0.8 + sub.Next() * 0.55) * env;
            music.Add(s + i, v * 0.42, 0);
        }
    }

    void PlayPluck(double t, int note, double bright, double pan) {
        const size_t s = At(t);
        const double hz = MidiHz(note);
        Oscillator a(Wave::Saw, hz), b(Wave::Square, hz * 1.004, 0.2);
        Svf lp;
        for (size_t i = 0; i < Len(0.42); ++i) {
            const double u = i / double(kRate);
            if (i % 32 == 0)
                lp.Set(500 + (1200 + 5200 * bright) * std::exp(-u / 0.07), 2.0);
            const double v = lp.Run(a.Next() * 0.6 + b.Next() * 0.4).low * std::exp(-u / 0.16) *
                             Fade(u, 0.42) * Soft(u, 0.002);
            music.Add(s + i, v * 0.16, pan);
            delaySend.Add(s + i, v * 0.09, pan);
        }
    }

    void PlayPad(double t, double len, const std::vector<int>& chord) {
        const size_t s = At(t);
        for (size_t k = 1; k < chord.size() + 1; ++k) {
            const int note = k < chord.size() ? chord[k] : chord[0] + 24;
            for (int v = 0; v < 3; ++v) {
                const double detune = (v - 1) * 0.006;
                Oscillator o(Wave::Saw, MidiHz(note) * (1 + detune), 0.31 * v + 0.1 * k);
                Svf lp;
                lp.Set(1500, 0.7);
                const double pan = (v - 1) * 0.7;
                for (size_t i = 0; i < Len(len + 0.9); ++i) {
                    const double u = i / double(kRate);
                    const double env = Adsr(u, len, 0.35, 0.6, 0.8, 0.9);
                    const double val = lp.Run(o.Next()).low * env * 0.028;
                    pads.Add(s + i, val, pan);
                    verbSend.Add(s + i, val * 0.7, 0);
                }
            }
        }
    }

    void PlayLead(double t, double len, int note, double drive, Wave wave, double gain) {
        const size_t s = At(t);
        const double hz = MidiHz(note);
        Oscillator a(wave, hz), b(Wave::Square, hz * 1.003, 0.5), c(Wave::Saw, hz * 0.997, 0.25);
        // Filtered before it is driven, so the shaper's overtones stay few and
        // low; the second filter takes away the rest before they could fold.
        Svf lp, post;
        post.Set(7000, 0.7071);
        for (size_t i = 0; i < Len(len + 0.12); ++i) {
            const double u = i / double(kRate);
            const double vib = 1 + 0.012 * std::min(1.0, std::max(0.0, (u - 0.18) / 0.2)) *
                                       std::sin(2 * M_PI * 5.6 * u);
            a.SetHz(hz * vib);
            b.SetHz(hz * 1.003 * vib);
            c.SetHz(hz * 0.997 * vib);
            if (i % 32 == 0)
                lp.Set(1800 + 3500 * std::exp(-u / 0.25), 1.1);
            const double raw = a.Next() * 0.45 + b.Next() * 0.3 + c.Next() * 0.35;
            const double shaped = std::tanh(lp.Run(raw).low * drive) / std::tanh(drive);
            const double v = post.Run(shaped).low * Adsr(u, len, 0.008, 0.3, 0.8, 0.1);
            music.Add(s + i, v * 0.15 * gain, 0.1);
            delaySend.Add(s + i, v * 0.07 * gain, 0);
            verbSend.Add(s + i, v * 0.06 * gain, 0);
        }
    }

private:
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

const Song& SongFor(int which) {
    static const std::vector<Song> songs = {
        // 0: A minor, opens the stage.
        {138,
         {{45, 60, 64, 69},
          {41, 60, 65, 69},
          {43, 62, 67, 71},
          {45, 60, 64, 69},
          {45, 60, 64, 69},
          {41, 60, 65, 69},
          {38, 62, 65, 69},
          {40, 59, 64, 68}},
         "A4:4 C5:2 E5:4 D5:2 C5:2 B4:2  A4:6 F4:2 A4:2 C5:4 A4:2  B4:4 D5:2 G5:4 F5:2 E5:2 D5:2  "
         "E5:12 .:4  A5:4 G5:2 E5:4 C5:2 D5:2 E5:2  F5:6 E5:2 C5:4 A4:4  D5:4 F5:4 A5:4 G5:2 F5:2  "
         "E5:8 G#5:4 B5:4",
         {{4, Pad | Arp, 0.1},
          {4, Pad | Arp | Hats | Riser, 0.35},
          {8, Kick | Hats | Bass | Arp | Pad | Crash, 0.55},
          {8, Kick | Snare | Hats | Bass | Arp | Lead | Crash, 0.7},
          {4, Pad | Arp | Lead, 0.3},
          {4, Kick | Bass | Pad | Roll | Riser, 0.5},
          {8, Kick | Snare | Hats | Bass | Arp | Pad | Lead | Double | Crash, 0.9},
          {4, Kick | Snare | Hats | Bass | Arp | Pad, 0.6}},
         1.6,
         11,
         {0, 1, 2, 3, 2, 1, 0, 2, 1, 3, 2, 1, 3, 2, 1, 2},
         Wave::Saw},
        // 1: D minor, faster, a galloping bass.
        {144,
         {{38, 62, 65, 69},
          {34, 62, 65, 70},
          {36, 60, 64, 67},
          {33, 61, 64, 69},
          {38, 62, 65, 69},
          {43, 62, 67, 70},
          {34, 62, 65, 70},
          {33, 61, 64, 69}},
         "D5:2 .:1 D5:1 F5:2 A5:2 .:2 A5:2 G5:2 F5:2  F5:4 D5:2 A#4:4 D5:2 F5:4  "
         "E5:2 .:1 E5:1 G5:2 C6:4 A#5:2 A5:2 G5:2  A5:8 E5:4 C#5:4  D6:4 C6:2 A5:2 F5:4 A5:4  "
         "G5:6 A#5:2 D6:4 A#5:2 G5:2  F5:4 A#5:4 D6:4 F6:4  E6:6 C#6:2 A5:8",
         {{4, Pad | Arp | Hats, 0.3},
          {4, Kick | Hats | Bass | Arp | Riser, 0.45},
          {8, Kick | Snare | Hats | Bass | Arp | Pad | Gallop | Crash, 0.6},
          {8, Kick | Snare | Hats | Bass | Arp | Lead | Gallop | Crash, 0.75},
          {4, Pad | Arp | Bass, 0.35},
          {4, Kick | Bass | Arp | Roll | Riser, 0.55},
          {8, Kick | Snare | Hats | Bass | Arp | Pad | Lead | Double | Gallop | Crash, 0.95},
          {6, Kick | Snare | Hats | Bass | Arp | Pad | Lead, 0.7}},
         2.2,
         22,
         {0, 2, 3, 2, 0, 2, 3, 1, 0, 2, 3, 2, 1, 3, 2, 3},
         Wave::Square},
        // 2: E minor with a flat second, the hardest of the three.
        {150,
         {{40, 64, 67, 71},
          {36, 64, 67, 72},
          {45, 64, 69, 72},
          {35, 63, 66, 71},
          {40, 64, 67, 71},
          {41, 65, 69, 72},
          {38, 62, 66, 69},
          {35, 63, 66, 71}},
         "E5:3 G5:3 B5:2 E6:4 D6:2 B5:2  C6:6 B5:2 G5:4 E5:4  A5:3 C6:3 E6:2 D6:2 C6:2 B5:2 A5:2  "
         "B5:8 D#6:4 F#6:4  G6:4 F#6:2 E6:2 B5:4 E6:4  F6:6 E6:2 C6:4 A5:4  D6:3 F#6:3 A6:2 F#6:4 "
         "D6:4  "
         "D#6:4 F#6:4 B5:8",
         {{4, Kick | Hats | Arp | Pad, 0.4},
          {4, Kick | Hats | Bass | Arp | Riser | Roll, 0.5},
          {8, Kick | Snare | Hats | Bass | Arp | Lead | Gallop | Crash, 0.75},
          {8, Kick | Snare | Hats | Bass | Arp | Pad | Lead | Gallop | Crash, 0.85},
          {4, Pad | Arp | Bass | Hats, 0.45},
          {4, Kick | Snare | Bass | Arp | Roll | Riser, 0.6},
          {8, Kick | Snare | Hats | Bass | Arp | Pad | Lead | Double | Gallop | Crash, 1.0},
          {8, Kick | Snare | Hats | Bass | Arp | Pad | Gallop, 0.8}},
         3.0,
         33,
         {0, 3, 1, 3, 2, 3, 1, 3, 0, 3, 2, 3, 1, 2, 3, 2},
         Wave::Saw},
    };
    return songs.at(which);
}

constexpr double kEndRing = 3.2; // seconds the final chord rings after the last bar

} // namespace

Stereo RenderTrack(int which) {
    const Song& song = SongFor(which);
    const double beat = 60.0 / song.bpm, step = beat / 4, bar = beat * 4;
    int totalBars = 0;
    for (const Section& s : song.sections)
        totalBars += s.bars;
    const double end = totalBars * bar + kEndRing;
    Band band(static_cast<size_t>(end * kRate) + 1, song.seed);
    const std::vector<NoteEvent> melody = ParseMelody(song.melody);

    int barIndex = 0;
    for (const Section& sec : song.sections) {
        const double secStart = barIndex * bar;
        if (sec.parts & Riser)
            band.PlayRiser(secStart, secStart + sec.bars * bar);
        if (sec.parts & Crash)
            band.PlayCrash(secStart);
        for (int b = 0; b < sec.bars; ++b, ++barIndex) {
            const double t0 = barIndex * bar;
            const std::vector<int>& chord = song.chords[barIndex % song.chords.size()];
            const bool lastBar = b == sec.bars - 1;
            if (sec.parts & Pad)
                band.PlayPad(t0, bar - 0.05, chord);
            for (int st = 0; st < 16; ++st) {
                const double t = t0 + st * step;
                const bool gallop = sec.parts & Gallop;
                if ((sec.parts & Kick) && st % 4 == 0)
                    band.PlayKick(t);
                if (sec.parts & Snare) {
                    if (st == 4 || st == 12)
                        band.PlaySnare(t, 1.0);
                    else if (gallop && st == 14 && b % 2 == 1)
                        band.PlaySnare(t, 0.35);
                }
                // A short fill closes every eighth bar.
                if ((sec.parts & Snare) && !(sec.parts & Roll) && b % 8 == 7 && st >= 13)
                    band.PlaySnare(t, 0.45 + 0.12 * (st - 13));
                if ((sec.parts & Roll) && lastBar && st >= 8)
                    band.PlaySnare(t, 0.4 + 0.04 * st);
                if ((sec.parts & Roll) && lastBar && st >= 12)
                    band.PlaySnare(t + step / 2, 0.5 + 0.03 * st);
                if (sec.parts & Hats) {
                    if (st % 4 == 2)
                        band.PlayHat(t, st == 14 && b % 2 == 1, 1.0, 0.25);
                    else if (gallop || st % 2 == 0)
                        band.PlayHat(t, false, st % 2 ? 0.45 : 0.7, -0.2);
                }
                if (sec.parts & Bass) {
                    // Eighths on the root with the octave on the off-beat; gallop adds sixteenths.
                    const int root = chord[0];
                    if (gallop) {
                        if (st % 4 != 1)
                            band.PlayBass(t, step * 0.8, st % 4 == 2 ? root + 12 : root,
                                          sec.bright);
                    } else if (st % 2 == 0) {
                        band.PlayBass(t, step * 1.6, st % 4 == 2 ? root + 12 : root, sec.bright);
                    }
                }
                if (sec.parts & Arp) {
                    const int tone = song.arp[st];
                    const int note = tone == 3 ? chord[1] + 12 : chord[1 + tone];
                    band.PlayPluck(t, note, sec.bright, (st % 2) ? 0.45 : -0.45);
                }
            }
            if (sec.parts & Lead) {
                const int phraseStart = (b % 8) * 16;
                for (const NoteEvent& n : melody)
                    if (n.step >= phraseStart && n.step < phraseStart + 16) {
                        const double t = t0 + (n.step - phraseStart) * step,
                                     len = n.length * step - 0.02;
                        band.PlayLead(t, len, n.note, song.leadDrive, song.leadWave, 1.0);
                        if (sec.parts & Double)
                            band.PlayLead(t, len, n.note - 12, song.leadDrive, Wave::Saw, 0.55);
                    }
            }
        }
    }
    // The ending: one last hit on the home chord, left to ring out.
    const double tEnd = totalBars * bar;
    const std::vector<int>& home = song.chords[0];
    band.PlayKick(tEnd);
    band.PlayCrash(tEnd);
    band.PlayBass(tEnd, 1.6, home[0], 0.5);
    band.PlayPad(tEnd, 1.8, home);
    band.PlayLead(tEnd, 1.5, home[1] + 12, song.leadDrive, song.leadWave, 1.0);

    // The pads and the bass duck under each kick, which gives the drive its pump.
    std::vector<float> duck(band.music.size(), 1.0f);
    for (double k : band.kicks) {
        const size_t s = static_cast<size_t>(k * kRate);
        for (size_t i = 0; i < static_cast<size_t>(0.3 * kRate) && s + i < duck.size(); ++i) {
            const double u = i / double(kRate);
            const double g = 1 - 0.5 * std::exp(-u / 0.09) * std::min(1.0, u / 0.004 + 0.3);
            duck[s + i] = std::min(duck[s + i], static_cast<float>(g));
        }
    }
    Stereo mix(band.music.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        const double d = duck[i];
        mix.l[i] =
            static_cast<float>(band.drums.l[i] + (band.music.l[i] * 0.85 + band.pads.l[i]) * d);
        mix.r[i] =
            static_cast<float>(band.drums.r[i] + (band.music.r[i] * 0.85 + band.pads.r[i]) * d);
    }
    PingPongDelay(band.delaySend, beat * 0.75, 0.45, 3500);
    band.verbSend.Mix(band.delaySend, 0.3);
    mix.Mix(band.delaySend, 1.0);
    Reverb(band.verbSend, 0.86, 0.35, 0.9);
    mix.Mix(band.verbSend, 1.0);
    HighPass(mix, 28);
    FadeOut(mix, 2.4);
    Master(mix, kMusicLufs);
    return mix;
}
