/*
 * Reads the score's short text notations and turns them into note numbers. Names first become
 * pitch classes 0 to 11, and Nearest or Voicing then places those in a register. Melody joins the
 * pieces: it parses a section's chords, key and motif, finds an anchor note for each two bars,
 * steps through the scale from there and pulls chosen notes onto the chord. Unknown chords and
 * keys and motifs of the wrong length throw, so such a slip in the score stops the render.
 */
#include "Score.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace music {

namespace {

// Moves i past the letter and accidental, so the caller finds the chord quality or key mode there.
// A flat adds 11 instead of taking 1, which keeps the sum from going negative: Cb is 0 + 11 = 11.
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
    // The rest of the name must match a kind in full. Am7 has root 9 and steps 0 3 7 10, which
    // give 9, 0, 4, 7.
    for (const auto& k : kinds)
        if (q == k.name) {
            Chord c{root, {}};
            for (int s : k.steps)
                c.tones.push_back((root + s) % 12);
            return c;
        }
    throw std::runtime_error("bad chord " + name);
}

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
    // Melody starts each phrase 32 sixteenths after the one before, so a motif of another length
    // would overlap the next or leave a hole.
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
                    // A chord tone already in the key or placed earlier is passed over, so no
                    // pitch class comes twice. Over D in C major, F gives way to F# while G stays.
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
    // The signed sum lets a downward step go below zero; the clamp then holds the note at the end
    // of the six octaves.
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

} // namespace

std::vector<Chord> ParseChords(const std::string& text) {
    std::istringstream in(text);
    std::vector<Chord> out;
    std::string tok;
    while (in >> tok)
        out.push_back(ParseChord(tok));
    // Callers divide by the list's size and take its last chord, so an empty list must not get
    // out.
    if (out.empty())
        throw std::runtime_error("a section without chords");
    return out;
}

Key ParseKey(const std::string& name) {
    size_t i = 0;
    const int tonic = PitchClass(name, i);
    if (name.substr(i) == "m")
        return {tonic, {0, 2, 3, 5, 7, 8, 10}};
    if (name.substr(i).empty())
        return {tonic, {0, 2, 4, 5, 7, 9, 11}};
    throw std::runtime_error("bad key " + name);
}

int Nearest(int pc, int near) {
    // The doubled modulo keeps the distance down to pc within 0 to 11 even when near is below it.
    // Beyond 6 the octave above is closer: from 60, pc 5 lies 7 down at 53, so 65 is returned. A
    // distance of exactly 6 stays below.
    int n = near - ((near - pc) % 12 + 12) % 12;
    return near - n > 6 ? n + 12 : n;
}

std::vector<int> Voicing(const Chord& c, int low) {
    std::vector<int> notes;
    // Each tone lands 0 to 11 semitones above low, so the inversion follows low and not the root:
    // C from 55 gives 55, 60, 64, with its G at the bottom.
    for (int pc : c.tones)
        notes.push_back(low + ((pc - low) % 12 + 12) % 12);
    std::sort(notes.begin(), notes.end());
    return notes;
}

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
            // In a section with an odd number of bars, the last motif is cut off at the section's
            // end.
            const int bar = 2 * p + m.step / 16;
            if (bar >= sec.bars || m.rest)
                continue;
            const Chord& chord = chords[bar % chords.size()];
            const std::vector<int> scale = ScaleOver(key, chord);
            int note = StepScale(scale, anchor, m.degree);
            if (m.step % 8 == 0)
                note = NearestChordTone(chord, note);
            // firstBar makes the times absolute: from bar 4, step 8 of the second phrase is
            // sixteenth 104, or 13 s at 0.125 s a step. The 0.02 s taken off leaves a gap between
            // notes.
            out.push_back({(firstBar * 16 + p * 32 + m.step) * step, m.length * step - 0.02, note});
            lastBar = bar;
        }
    }
    // Notes are added in time order, so lastBar is the bar of the final sounding note; a section
    // of rests leaves nothing to move.
    if (!out.empty())
        out.back().note = Nearest(chords[lastBar % chords.size()].root, out.back().note);
    return out;
}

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

} // namespace music
