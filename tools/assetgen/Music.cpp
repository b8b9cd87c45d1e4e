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
    Alt = 1024,    // the song's second groove
    Double = 2048, // the lead doubled an octave below
    Stab = 4096,   // short chord stabs on the song's stab pattern
    Drone = 8192,  // pads held as an open fifth on the root, no third
    Home = 16384,  // the section's melody starts on its first chord's root
};

struct Chord {
    int root;               // pitch class
    std::vector<int> tones; // pitch classes, root first
};

int PitchClass(const std::string& s, size_t& i) {
    static const int base[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (i >= s.size() || s[i] < 'A' || s[i] > 'G')
        throw std::runtime_error("bad note name " + s);
    int pc = base[s[i++] - 'A'];
    if (i < s.size() && s[i] == '#')
        ++pc, ++i;
    else if (i < s.size() && s[i] == 'b')
        pc += 11, ++i;
    return pc % 12;
}

Chord ParseChord(const std::string& name) {
    size_t i = 0;
    const int root = PitchClass(name, i);
    const std::string q = name.substr(i);
    static const struct {
        const char* name;
        std::vector<int> steps;
    } kinds[] = {{"", {0, 4, 7}},        {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},
                 {"m7", {0, 3, 7, 10}},  {"maj7", {0, 4, 7, 11}}, {"sus4", {0, 5, 7}},
                 {"sus2", {0, 2, 7}},    {"5", {0, 7}},           {"add9", {0, 4, 7, 2}},
                 {"madd9", {0, 3, 7, 2}}};
    for (const auto& k : kinds)
        if (q == k.name) {
            Chord c{root, {}};
            for (int s : k.steps)
                c.tones.push_back((root + s) % 12);
            return c;
        }
    throw std::runtime_error("bad chord " + name);
}

std::vector<Chord> ParseChords(const std::string& text) {
    std::istringstream in(text);
    std::vector<Chord> out;
    std::string tok;
    while (in >> tok)
        out.push_back(ParseChord(tok));
    if (out.empty())
        throw std::runtime_error("a section without chords");
    return out;
}

// A key: tonic and the seven scale steps above it.
struct Key {
    int tonic;
    std::vector<int> steps;
};

Key ParseKey(const std::string& name) {
    size_t i = 0;
    const int tonic = PitchClass(name, i);
    if (name.substr(i) == "m")
        return {tonic, {0, 2, 3, 5, 7, 8, 10}};
    if (name.substr(i).empty())
        return {tonic, {0, 2, 4, 5, 7, 9, 11}};
    throw std::runtime_error("bad key " + name);
}

// The nearest note of pitch class `pc` to `near`.
int Nearest(int pc, int near) {
    int n = near - ((near - pc) % 12 + 12) % 12;
    return near - n > 6 ? n + 12 : n;
}

// Chord tones spread upward from `low`, one octave's span.
std::vector<int> Voicing(const Chord& c, int low) {
    std::vector<int> notes;
    for (int pc : c.tones)
        notes.push_back(low + ((pc - low) % 12 + 12) % 12);
    std::sort(notes.begin(), notes.end());
    return notes;
}

struct Groove {
    // One character per sixteenth, cycled. kick/snare: x loud, o soft, g ghost;
    // hats: x closed, o soft closed, O open; bass: r root, o octave, f fifth,
    // - holds the note before, . rest.
    std::string kick, snare, hats, bass;
};

struct Voice {
    Wave a, b;
    double bMul;   // the second oscillator's frequency ratio
    double bGain;  // and its level
    double drive;  // how hard the filtered sum is pushed
    double attack; // seconds
    double vibrato, vibHz;
    double cutoff; // the filter's resting cutoff
    double pan;
};

struct Section {
    int bars;
    std::string chords; // one a bar, cycled
    unsigned parts;
    double bright; // opens the filters, 0..1
    std::string key;
    int motif; // which of the song's motifs the lead plays
    int lift;  // semitones the melody sits above the song's centre
};

struct Song {
    double bpm, seconds, swing;
    Groove main, alt;
    std::string stab; // x: a chord stab on that sixteenth
    Voice lead;
    Wave bassWave;
    double bassCut, kickDecay;
    int leadCentre;
    std::vector<std::string> motifs; // two bars each: "DEGREE:sixteenths" or ".:sixteenths"
    std::vector<int> arp;            // chord tone per sixteenth: 0-2 the chord, 3 the octave
    int arpEvery;                    // sixteenths between arpeggio notes
    std::vector<Section> sections;
    bool endHit; // a last hit on the home chord, left to ring
    unsigned seed;
};

struct MotifNote {
    int step, length, degree;
    bool rest;
};

std::vector<MotifNote> ParseMotif(const std::string& text) {
    std::vector<MotifNote> out;
    std::istringstream in(text);
    std::string tok;
    int step = 0;
    while (in >> tok) {
        const size_t colon = tok.find(':');
        if (colon == std::string::npos)
            throw std::runtime_error("bad motif token " + tok);
        const int len = std::stoi(tok.substr(colon + 1));
        const std::string d = tok.substr(0, colon);
        out.push_back({step, len, d == "." ? 0 : std::stoi(d), d == "."});
        step += len;
    }
    if (step != 32)
        throw std::runtime_error("a motif is not two bars: " + text);
    return out;
}

// The key's scale as heard over a chord: a scale note a semitone from a chord
// tone gives way to it, so a major V in a minor key brings its leading note.
std::vector<int> ScaleOver(const Key& key, const Chord& chord) {
    std::vector<int> pcs;
    for (int s : key.steps) {
        int pc = (key.tonic + s) % 12;
        const bool inChord =
            std::find(chord.tones.begin(), chord.tones.end(), pc) != chord.tones.end();
        if (!inChord)
            for (int t : chord.tones)
                if ((t - pc + 12) % 12 == 1 || (pc - t + 12) % 12 == 1) {
                    const bool taken = std::find(pcs.begin(), pcs.end(), t) != pcs.end() ||
                                       std::find_if(key.steps.begin(), key.steps.end(), [&](int k) {
                                           return (key.tonic + k) % 12 == t;
                                       }) != key.steps.end();
                    if (!taken)
                        pc = t;
                }
        pcs.push_back(pc);
    }
    return pcs;
}

// The note `degrees` scale steps from `from` (a note in the scale or near it).
int StepScale(const std::vector<int>& scale, int from, int degrees) {
    std::vector<int> notes;
    for (int o = -2; o <= 3; ++o)
        for (int pc : scale)
            notes.push_back(Nearest(pc, from) + 12 * o);
    std::sort(notes.begin(), notes.end());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    size_t at = 0;
    for (size_t i = 0; i < notes.size(); ++i)
        if (std::abs(notes[i] - from) < std::abs(notes[at] - from))
            at = i;
    const long j = std::clamp<long>(long(at) + degrees, 0, long(notes.size()) - 1);
    return notes[j];
}

int NearestChordTone(const Chord& c, int near) {
    int best = Nearest(c.tones[0], near);
    for (int pc : c.tones) {
        const int n = Nearest(pc, near);
        if (std::abs(n - near) < std::abs(best - near))
            best = n;
    }
    return best;
}

struct LeadNote {
    double t, len;
    int note;
};

// The section's melody: the motif laid over each two bars, anchored on a chord
// tone near a centre that moves from phrase to phrase; strong beats land on
// chord tones, and the section's last note on its last chord's root.
std::vector<LeadNote> Melody(const Song& song, const Section& sec, int firstBar, double step) {
    const std::vector<Chord> chords = ParseChords(sec.chords);
    const Key key = ParseKey(sec.key);
    const std::vector<MotifNote> motif = ParseMotif(song.motifs.at(sec.motif));
    static const int drift[] = {0, 4, -3, 7};
    std::vector<LeadNote> out;
    int lastBar = 0;
    for (int p = 0; 2 * p < sec.bars; ++p) {
        const Chord& first = chords[(2 * p) % chords.size()];
        const int centre = song.leadCentre + sec.lift + drift[p % 4];
        const int anchor = (p == 0 && (sec.parts & Home)) ? Nearest(first.root, centre)
                                                          : NearestChordTone(first, centre);
        for (const MotifNote& m : motif) {
            const int bar = 2 * p + m.step / 16;
            if (bar >= sec.bars || m.rest)
                continue;
            const Chord& chord = chords[bar % chords.size()];
            const std::vector<int> scale = ScaleOver(key, chord);
            int note = StepScale(scale, anchor, m.degree);
            if (m.step % 8 == 0)
                note = NearestChordTone(chord, note);
            out.push_back({(firstBar * 16 + p * 32 + m.step) * step, m.length * step - 0.02, note});
            lastBar = bar;
        }
    }
    if (!out.empty())
        out.back().note = Nearest(chords[lastBar % chords.size()].root, out.back().note);
    return out;
}

// The band: each instrument renders one note straight into its bus.
class Band {
public:
    Band(size_t frames, unsigned seed)
        : kick(frames), drums(frames), music(frames), pads(frames), delaySend(frames),
          verbSend(frames), noise_(seed) {}

    Stereo kick, drums, music, pads, delaySend, verbSend;
    std::vector<double> kicks; // times, for the pump of the pads and bass

    void PlayKick(double t, double vel, double decay) {
        kicks.push_back(t);
        const size_t s = At(t);
        double phase = 0;
        for (size_t i = 0; i < Len(0.45); ++i) {
            const double u = i / double(kRate);
            const double hz = 46 + 115 * std::exp(-u / 0.03);
            phase += hz / kRate;
            const double body = std::sin(2 * M_PI * phase) * std::exp(-u / decay) * Fade(u, 0.45);
            const double click = noise_.Next() * std::exp(-u / 0.0025) * 0.3;
            kick.Add(s + i, (body + click) * 0.62 * vel * Soft(u, 0.0015), 0);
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
            const double v = (body * 0.5 + rattle) * vel * Soft(u, 0.001) * Fade(u, 0.3);
            drums.Add(s + i, v * 0.5, 0.08);
            verbSend.Add(s + i, v * 0.3, 0);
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

    void PlayCrash(double t, double vel) {
        const size_t s = At(t);
        Svf hp;
        hp.Set(4200, 0.6);
        for (size_t i = 0; i < Len(2.6); ++i) {
            const double u = i / double(kRate);
            const double v = hp.Run(noise_.Next()).high * std::exp(-u / 0.8) * Fade(u, 2.6) *
                             Soft(u, 0.002) * vel;
            drums.Add(s + i, v * 0.22, -0.6);
            drums.Add(s + i, noise_.Next() * std::exp(-u / 0.5) * 0.02 * vel, 0.6);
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
            drums.Add(s + i, v, std::sin(x * 12) * 0.6);
            verbSend.Add(s + i, v * 0.4, 0);
        }
    }

    void PlayBass(double t, double len, int note, double bright, Wave wave, double cut) {
        const size_t s = At(t);
        const double hz = MidiHz(note);
        Oscillator a(wave, hz * 0.9965), b(wave, hz * 1.0035, 0.37);
        Oscillator sub(Wave::Triangle, hz / 2);
        Svf lp;
        for (size_t i = 0; i < Len(len + 0.04); ++i) {
            const double u = i / double(kRate);
            if (i % 32 == 0)
                lp.Set(cut * 0.5 + (cut + 2000 * bright) * std::exp(-u / 0.09), 1.3);
            const double raw = (a.Next() + b.Next()) * 0.5;
            const double env = Adsr(u, len, 0.003, 0.12, 0.75, 0.035);
            const double v = (lp.Run(raw).low * 0.8 + sub.Next() * 0.37) * env;
            music.Add(s + i, v * 0.42, 0);
        }
    }

    void PlayPluck(double t, int note, double bright, double pan, double gain) {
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
            music.Add(s + i, v * 0.16 * gain, pan);
            delaySend.Add(s + i, v * 0.09 * gain, pan);
        }
    }

    void PlayPad(double t, double len, const std::vector<int>& notes, double cut,
                 double gain = 1.0) {
        const size_t s = At(t);
        for (size_t k = 0; k < notes.size(); ++k) {
            for (int v = 0; v < 3; ++v) {
                const double detune = (v - 1) * 0.006;
                Oscillator o(Wave::Saw, MidiHz(notes[k]) * (1 + detune), 0.31 * v + 0.1 * k);
                Svf lp;
                lp.Set(cut, 0.7);
                const double pan = (v - 1) * 0.85;
                for (size_t i = 0; i < Len(len + 0.9); ++i) {
                    const double u = i / double(kRate);
                    const double env = Adsr(u, len, 0.35, 0.6, 0.8, 0.9);
                    const double val = lp.Run(o.Next()).low * env * 0.028 * gain;
                    pads.Add(s + i, val, pan);
                    verbSend.Add(s + i, val * 0.7, 0);
                }
            }
        }
    }

    void PlayLead(double t, double len, int note, const Voice& voice, double gain) {
        const size_t s = At(t);
        const double hz = MidiHz(note);
        Oscillator a(voice.a, hz), b(voice.b, hz * voice.bMul, 0.5), c(voice.a, hz * 1.006, 0.25);
        // Filtered before it is driven, so the shaper's overtones stay few and
        // low; the second filter takes away the rest before they could fold.
        Svf lp, post;
        post.Set(7000, 0.7071);
        for (size_t i = 0; i < Len(len + 0.12); ++i) {
            const double u = i / double(kRate);
            const double vib = 1 + voice.vibrato * std::min(1.0, std::max(0.0, (u - 0.18) / 0.2)) *
                                       std::sin(2 * M_PI * voice.vibHz * u);
            a.SetHz(hz * vib);
            b.SetHz(hz * voice.bMul * vib);
            c.SetHz(hz * 1.006 * vib);
            if (i % 32 == 0)
                lp.Set(voice.cutoff + 3500 * std::exp(-u / 0.25), 1.1);
            const double raw = a.Next() * 0.45 + b.Next() * voice.bGain + c.Next() * 0.3;
            const double shaped = std::tanh(lp.Run(raw).low * voice.drive) / std::tanh(voice.drive);
            const double v = post.Run(shaped).low * Adsr(u, len, voice.attack, 0.3, 0.8, 0.1);
            music.Add(s + i, v * 0.15 * gain, voice.pan);
            delaySend.Add(s + i, v * 0.07 * gain, -voice.pan);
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

double Velocity(char c) {
    switch (c) {
        case 'x':
        case 'O':
            return 1.0;
        case 'o':
            return 0.55;
        case 'g':
            return 0.25;
        default:
            return 0.0;
    }
}

// The lengths fit the cues: a cue every 2500 frames (2490 after the first),
// which at the measured 33.25 ms a frame is 82.8 to 83.1 s.
const Song& SongFor(int which) {
    static const std::vector<Song> songs = {
        // 0: A minor, 132 BPM, four on the floor; opens the stage and follows the
        // last track's outro at the wrap.
        {132,
         82.7,
         0.0,
         {"x...x...x...x...", "....x.......x...", "o.x.o.x.o.x.o.xO", "r.o.r.o.r.o.r.of"},
         {"x.......x.......", "........x.......", "..O...O...O...O.", "r-------f---o---"},
         "",
         {Wave::Saw, Wave::Saw, 0.994, 0.35, 1.6, 0.008, 0.012, 5.6, 1800, 0.12},
         Wave::Saw,
         600,
         0.22,
         76,
         {"0:4 2:2 4:4 3:2 2:2 1:2 0:6 -1:2 0:2 2:4 1:2", "4:8 3:4 2:4 1:12 .:4",
          "0:2 1:2 2:2 4:6 2:4 3:4 2:2 1:2 0:8"},
         {0, 1, 2, 3, 2, 1, 0, 2, 1, 3, 2, 1, 3, 2, 1, 2},
         1,
         {{4, "Am F C G", Pad | Arp, 0.15, "Am", 0, 0},
          {8, "Am F C G Am F G E", Kick | Hats | Bass | Arp | Pad, 0.45, "Am", 0, 0},
          {8, "Dm G C Am Dm Em F E", Kick | Snare | Hats | Bass | Arp | Lead | Crash, 0.6, "Am", 0,
           0},
          {4, "F G Em Am", Pad | Lead, 0.3, "Am", 1, 0},
          {8, "Fmaj7 G Em Am Dm G C E", Alt | Kick | Snare | Hats | Bass | Pad | Arp | Lead | Crash,
           0.7, "C", 2, 3},
          {8, "F C G Am Dm Am E E", Kick | Snare | Hats | Bass | Arp | Pad | Lead | Double | Crash,
           0.9, "Am", 0, 2},
          {4, "F G Am Am", Kick | Hats | Bass | Arp | Pad | Roll, 0.5, "Am", 0, 0}},
         true,
         11},
        // 1: C minor, 112 BPM, a swung half-time break, chord stabs, a square lead.
        {112,
         82.9,
         0.16,
         {"x.....x...x.....", "........x.....g.", "x.ox.oxox.ox.oxo", "r-----r-..o-f-r-"},
         {"x.........x.....", "....x.......x...", "..O...O...O...O.", "r-------f---r---"},
         "..x...x...x..x..",
         {Wave::Square, Wave::Triangle, 2.0, 0.25, 1.0, 0.004, 0.006, 6.5, 2400, -0.15},
         Wave::Square,
         420,
         0.3,
         72,
         {".:2 0:3 0:1 2:2 4:2 3:3 2:3 1:2 0:2 -1:4 .:8", "4:3 4:3 2:2 1:4 0:4 2:3 1:3 0:2 -2:8",
          "0:8 2:8 4:12 3:4"},
         {0, 1, 2, 1, 3, 1, 2, 1, 0, 2, 1, 3, 1, 2, 0, 3},
         2,
         {{4, "Cm Cm Ab Bb", Hats | Bass | Stab, 0.3, "Cm", 0, 0},
          {8, "Cm Ab Eb Bb Fm Ab Bb G", Kick | Snare | Hats | Bass | Stab | Lead | Crash, 0.55,
           "Cm", 0, 0},
          {8, "Ab Bb Gm Cm Fm Gm Ab G", Kick | Snare | Hats | Bass | Pad | Lead, 0.6, "Cm", 1, 0},
          {6, "Eb Bb Cm Ab Fm Bb", Alt | Kick | Snare | Hats | Bass | Pad | Arp | Lead | Crash, 0.5,
           "Eb", 2, 0},
          {8, "Cm Ab Eb Bb Fm Ab G G",
           Kick | Snare | Hats | Bass | Stab | Pad | Lead | Double | Crash, 0.8, "Cm", 0, 3},
          {3, "Ab Bb Cm", Hats | Bass | Pad | Stab, 0.4, "Cm", 0, 0}},
         true,
         22},
        // 2: F# minor, 150 BPM, a galloping drive. Cued last in the stage: it
        // resolves into A major on bar 25, 40 s in, as "GAME CLEAR" appears, and
        // turns to A minor for a beatless drone, which the first track's A minor
        // opening joins at the wrap.
        {150,
         82.9,
         0.0,
         {"x...x...x...x...", "....x.......x...", "x.xxx.xxx.xxx.xx", "r.orr.orr.orr.or"},
         {"x.......x.......", "........x.......", "x.o.x.o.x.o.x.oO", "r-----o-f-----o-"},
         "",
         {Wave::Saw, Wave::Square, 1.003, 0.3, 3.0, 0.006, 0.015, 5.0, 2200, 0.0},
         Wave::Saw,
         700,
         0.16,
         79,
         {"0:2 2:2 4:2 7:4 6:2 4:2 2:2 3:6 2:2 0:4 -1:4", "0:3 1:3 2:2 4:4 2:4 5:3 4:3 2:2 1:8",
          "0:6 2:2 4:8 5:4 4:4 2:4 1:4"},
         {0, 3, 1, 3, 2, 3, 1, 3, 0, 3, 2, 3, 1, 2, 3, 2},
         1,
         {{2, "F#m F#m", Kick | Hats | Bass | Riser, 0.4, "F#m", 0, 0},
          {8, "F#m D A E F#m D E C#", Kick | Snare | Hats | Bass | Arp | Lead | Crash, 0.7, "F#m",
           0, 0},
          {6, "Bm E A F#m D C#", Kick | Snare | Hats | Bass | Pad | Lead | Alt, 0.6, "F#m", 1, 0},
          {2, "D E", Pad | Arp | Roll | Riser, 0.5, "F#m", 0, 0},
          {7, "F#m D A E D Bm E", Kick | Snare | Hats | Bass | Arp | Pad | Lead | Double | Crash,
           1.0, "F#m", 0, 2},
          {8, "A E F#m D A E D E", Alt | Kick | Snare | Hats | Bass | Pad | Lead | Crash | Home,
           0.6, "A", 2, 0},
          {4, "D E Fmaj7 G", Pad | Arp | Bass, 0.3, "A", 0, 0},
          {15, "A5", Drone, 0.2, "Am", 0, 0}},
         false,
         33},
    };
    return songs.at(which);
}

// Snare, hats and crash sit under the band, and a soft saturation rounds the
// hits that land together on one beat.
double DrumBus(double x) {
    constexpr double level = 0.6, drive = 1.6;
    return level * std::tanh(x * drive) / drive;
}

} // namespace

Stereo RenderTrack(int which) {
    const Song& song = SongFor(which);
    const double beat = 60.0 / song.bpm, step = beat / 4, bar = beat * 4;
    Band band(static_cast<size_t>(song.seconds * kRate), song.seed);

    int barIndex = 0;
    for (const Section& sec : song.sections) {
        const double secStart = barIndex * bar;
        const std::vector<Chord> chords = ParseChords(sec.chords);
        const Groove& g = (sec.parts & Alt) ? song.alt : song.main;
        if (sec.parts & Riser)
            band.PlayRiser(secStart, secStart + sec.bars * bar);
        if (sec.parts & Crash)
            band.PlayCrash(secStart, 1.0);
        if (sec.parts & Drone) {
            // One held open fifth over the whole section.
            const int low = Nearest(chords.front().root, 45);
            band.PlayPad(secStart, sec.bars * bar, {low, low + 7, low + 12, low + 19},
                         600 + 400 * sec.bright, 0.25);
        }
        if (sec.parts & Lead)
            for (const LeadNote& n : Melody(song, sec, barIndex, step)) {
                band.PlayLead(n.t, n.len, n.note, song.lead, 1.0);
                if (sec.parts & Double)
                    band.PlayLead(n.t, n.len, n.note - 12, song.lead, 0.35);
            }
        for (int b = 0; b < sec.bars; ++b, ++barIndex) {
            const double t0 = barIndex * bar;
            const Chord& chord = chords[b % chords.size()];
            const bool lastBar = b == sec.bars - 1;
            if (sec.parts & Pad)
                band.PlayPad(t0, bar - 0.05, Voicing(chord, 55), 1500);
            const int root = Nearest(chord.root, 39);
            for (int st = 0; st < 16; ++st) {
                const double t = t0 + st * step + (st % 2 ? song.swing * step : 0.0);
                const size_t gi = st % 16;
                if (sec.parts & Kick) {
                    const double v = Velocity(g.kick[gi % g.kick.size()]);
                    if (v > 0)
                        band.PlayKick(t, v, song.kickDecay);
                }
                if (sec.parts & Snare) {
                    const double v = Velocity(g.snare[gi % g.snare.size()]);
                    if (v > 0 && !((sec.parts & Roll) && lastBar))
                        band.PlaySnare(t, v);
                    // A short fill closes every eighth bar.
                    if (!(sec.parts & Roll) && b % 8 == 7 && st >= 13)
                        band.PlaySnare(t, 0.45 + 0.12 * (st - 13));
                }
                if ((sec.parts & Roll) && lastBar && st >= 8) {
                    band.PlaySnare(t, 0.3 + 0.04 * st);
                    if (st >= 12)
                        band.PlaySnare(t + step / 2, 0.4 + 0.03 * st);
                }
                if (sec.parts & Hats) {
                    const char c = g.hats[gi % g.hats.size()];
                    if (c != '.')
                        band.PlayHat(t, c == 'O', Velocity(c), st % 2 ? 0.45 : -0.35);
                }
                if (sec.parts & Bass) {
                    const char c = g.bass[gi % g.bass.size()];
                    if (c == 'r' || c == 'o' || c == 'f') {
                        int held = 1;
                        while (st + held < 16 && g.bass[(st + held) % g.bass.size()] == '-')
                            ++held;
                        const int note = root + (c == 'o' ? 12 : c == 'f' ? 7 : 0);
                        band.PlayBass(t, held * step * 0.8, note, sec.bright, song.bassWave,
                                      song.bassCut);
                    }
                }
                if ((sec.parts & Arp) && st % song.arpEvery == 0) {
                    const std::vector<int> v = Voicing(chord, 62);
                    const int tone = song.arp[st];
                    const int note = tone == 3 ? v[0] + 12 : v[tone % v.size()];
                    band.PlayPluck(t, note, sec.bright, (st / song.arpEvery) % 2 ? 0.6 : -0.6, 1.0);
                }
                if ((sec.parts & Stab) && !song.stab.empty() &&
                    song.stab[st % song.stab.size()] == 'x') {
                    const std::vector<int> v = Voicing(chord, 60);
                    for (size_t k = 0; k < v.size(); ++k)
                        band.PlayPluck(t, v[k], sec.bright, k % 2 ? 0.5 : -0.5, 0.55);
                }
            }
        }
    }
    const double tEnd = barIndex * bar;
    if (song.endHit) {
        // One last hit on the home chord, left to ring out.
        const Chord home = ParseChords(song.sections.front().chords).front();
        band.PlayKick(tEnd, 1.0, song.kickDecay);
        band.PlayCrash(tEnd, 1.0);
        band.PlayBass(tEnd, 1.6, Nearest(home.root, 39), 0.5, song.bassWave, song.bassCut);
        band.PlayPad(tEnd, 1.8, Voicing(home, 55), 1500);
        band.PlayLead(tEnd, 1.5, Nearest(home.root, song.leadCentre), song.lead, 1.0);
    }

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
        mix.l[i] = static_cast<float>(band.kick.l[i] + DrumBus(band.drums.l[i]) +
                                      (band.music.l[i] * 0.85 + band.pads.l[i] * 2.0) * d);
        mix.r[i] = static_cast<float>(band.kick.r[i] + DrumBus(band.drums.r[i]) +
                                      (band.music.r[i] * 0.85 + band.pads.r[i] * 2.0) * d);
    }
    PingPongDelay(band.delaySend, beat * 0.75, 0.45, 3500);
    band.verbSend.Mix(band.delaySend, 0.3);
    mix.Mix(band.delaySend, 1.0);
    Reverb(band.verbSend, 0.86, 0.35, 1.0);
    mix.Mix(band.verbSend, 1.0);
    HighPass(mix, 28);
    // Without an end hit the outro dies away over its last 23 s, the time the
    // next track's opening may play over it.
    FadeOut(mix, song.endHit ? 2.4 : 23.0);
    Widen(mix, -10.0);
    Master(mix, kMusicLufs, kMusicCeiling);
    return mix;
}
