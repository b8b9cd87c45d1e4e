// The score side of the music: chords, keys and scales, the description of a
// song (its grooves, voices and sections) and the melody laid over a section.
#pragma once

#include <string>
#include <vector>

#include "Synth.h"

namespace music {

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
    Hold = 8192,   // no groove: the bass holds each bar's root, pads ring an octave up too
    Home = 16384,  // the section's melody starts on its first chord's root
};

struct Chord {
    int root;               // pitch class
    std::vector<int> tones; // pitch classes, root first
};

// A key: tonic and the seven scale steps above it.
struct Key {
    int tonic;
    std::vector<int> steps;
};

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
    int motif;          // which of the song's motifs the lead plays
    int lift;           // semitones the melody sits above the song's centre
    double level = 1.0; // the section's instruments, louder or softer
};

// What sets one piece's sound apart from the others: the kit, the bass's
// weight, the pads' and plucks' colour and the tone of the whole mix.
struct Palette {
    double kickDecay, kickLow; // the kick body's decay (s) and the pitch it falls to
    double kickClick;          // the beater's level
    double hatHz, hatLevel;    // the hats' high-pass and level
    double snareHz;            // the snare rattle's band
    double subLevel;           // the bass's sub-octave
    Wave padWave;
    double padCut;
    double pluckCut;         // the plucks' resting cutoff
    double fmRatio, fmIndex; // plucks by FM at this ratio and depth; 0: saw and square
    double leadTop;          // the lead's last low-pass
    std::vector<EqBand> tone;
};

struct Song {
    double bpm, seconds, swing;
    Groove main, alt;
    std::string stab; // x: a chord stab on that sixteenth
    Voice lead;
    Wave bassWave;
    double bassCut;
    int leadCentre;
    std::vector<std::string> motifs; // two bars each: "DEGREE:sixteenths" or ".:sixteenths"
    std::vector<int> arp;            // chord tone per sixteenth: 0-2 the chord, 3 the octave
    int arpEvery;                    // sixteenths between arpeggio notes
    std::vector<Section> sections;
    bool endHit; // a last hit on the home chord, left to ring
    unsigned seed;
    Palette palette;
    // Seconds that may sound together with another track at the stage's wrap,
    // mastered to a lower ceiling so that the two and the effects never clip.
    double overlapFrom = 0, overlapTo = 0;
};

struct LeadNote {
    double t, len;
    int note;
};

std::vector<Chord> ParseChords(const std::string& text);
Key ParseKey(const std::string& name);
// The nearest note of pitch class `pc` to `near`.
int Nearest(int pc, int near);
// Chord tones spread upward from `low`, one octave's span.
std::vector<int> Voicing(const Chord& c, int low);
// The section's melody, from its first bar on, `step` seconds a sixteenth.
std::vector<LeadNote> Melody(const Song& song, const Section& sec, int firstBar, double step);
// A groove character's velocity, 0 for a rest.
double Velocity(char c);

// The three songs of the game, in cue order.
const Song& SongFor(int which);

} // namespace music
