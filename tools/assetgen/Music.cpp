/*
 * Turns a written song into one mastered stereo track. The section loop walks the score bar by bar
 * and sixteenth by sixteenth and hands its notes to a Band, which gathers sound in separate
 * buffers (kick, drums, music, pads, two effect sends) and the times of its kicks. The notes must
 * all be placed first, because those times then drive the ducking, the buffers are summed, the
 * echo and reverb added, and the master chain sets tone, width and loudness.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "Band.h"
#include "Score.h"
#include "Sounds.h"

using namespace music;

Stereo RenderTrack(int which) {
    const Song& song = SongFor(which);
    // At 120 bpm a beat is 0.5 s, a step 0.125 s and a bar 2 s. The buffer's length comes from
    // song.seconds, not from the bars.
    const double beat = 60.0 / song.bpm, step = beat / 4, bar = beat * 4;
    Band band(static_cast<size_t>(song.seconds * kRate), song.seed, song.palette);

    // Counts bars over the whole song. The bar loop below advances it, so the section's start,
    // riser and melody must be worked out before that loop runs.
    int barIndex = 0;
    for (const Section& sec : song.sections) {
        const double secStart = barIndex * bar;
        const std::vector<Chord> chords = ParseChords(sec.chords);
        const Groove& g = (sec.parts & Alt) ? song.alt : song.main;
        band.level = sec.level;
        if (sec.parts & Riser)
            band.PlayRiser(secStart, secStart + sec.bars * bar);
        if (sec.parts & Crash)
            band.PlayCrash(secStart, 1.0);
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
                band.PlayPad(t0, bar - 0.05, Voicing(chord, 55), song.palette.padCut);
            if (sec.parts & Hold) {
                band.PlayPad(t0, bar - 0.05, Voicing(chord, 67), song.palette.padCut * 2, 0.6);
                band.PlayBass(t0, bar * 0.9, Nearest(chord.root, 39), sec.bright, song.bassWave,
                              song.bassCut);
            }
            const int root = Nearest(chord.root, 39);
            for (int st = 0; st < 16; ++st) {
                // Swing delays only the odd sixteenths: 0.2 at a 0.125 s step makes them 25 ms
                // late. Patterns restart at each bar and wrap if shorter than it, so one in use
                // must not be empty.
                const double t = t0 + st * step + (st % 2 ? song.swing * step : 0.0);
                const size_t gi = st % 16;
                if (sec.parts & Kick) {
                    const double v = Velocity(g.kick[gi % g.kick.size()]);
                    if (v > 0)
                        band.PlayKick(t, v);
                }
                if (sec.parts & Snare) {
                    const double v = Velocity(g.snare[gi % g.snare.size()]);
                    if (v > 0 && !((sec.parts & Roll) && lastBar))
                        band.PlaySnare(t, v);
                    // A short fill closes every eighth bar.
                    if (!(sec.parts & Roll) && b % 8 == 7 && st >= 13)
                        band.PlaySnare(t, 0.45 + 0.12 * (st - 13));
                }
                // The roll fills the bar's second half, rising from 0.62 to 0.9, and its last four
                // steps get a second stroke halfway to the next.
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
                        // Each - lengthens the note by a step, at most to the bar line. In r--.
                        // the note holds three steps and is played for 2.4 of them, leaving a gap.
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
                    // Read without wrapping, so arp needs an entry for each step that plays.
                    // Voicing sorts upward, so 3 is the lowest note an octave up; in a two-note
                    // chord 2 folds back to the first.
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
        // One last hit on the chord the song ends on, left to ring out; a kick
        // only where the drums still play.
        const Section& last = song.sections.back();
        const Chord home = ParseChords(last.chords).back();
        if (last.parts & Kick)
            band.PlayKick(tEnd, 1.0);
        band.PlayCrash(tEnd, 1.0);
        band.PlayBass(tEnd, 1.6, Nearest(home.root, 39), 0.5, song.bassWave, song.bassCut);
        band.PlayPad(tEnd, 1.8, Voicing(home, 55), song.palette.padCut);
        band.PlayLead(tEnd, 1.5, Nearest(home.root, song.leadCentre), song.lead, 1.0);
    }

    // The pads and the bass duck under each kick, which gives the drive its pump.
    std::vector<float> duck(band.music.size(), 1.0f);
    for (double k : band.kicks) {
        const size_t s = static_cast<size_t>(k * kRate);
        for (size_t i = 0; i < static_cast<size_t>(0.3 * kRate) && s + i < duck.size(); ++i) {
            const double u = i / double(kRate);
            // The gain is 0.85 at the kick, falls to about 0.52 within 3 ms and is back at 0.98 by
            // 0.3 s. Taking the minimum keeps the dips of close kicks from multiplying.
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
    // The echoes fall three sixteenths apart. They are made before the send is mixed into the
    // reverb's, so the repeats get reverb too.
    PingPongDelay(band.delaySend, beat * 0.75, 0.45, 3500);
    band.verbSend.Mix(band.delaySend, 0.3);
    mix.Mix(band.delaySend, 1.0);
    Reverb(band.verbSend, 0.86, 0.35, 1.0);
    mix.Mix(band.verbSend, 1.0);
    HighPass(mix, 28);
    Equalise(mix, song.palette.tone);
    FadeOut(mix, 2.4);
    Widen(mix, -10.0);
    // Loudness is set after the fade, tone and width, which would all shift it. The overlap's cap
    // comes last because mastering could lift that span again.
    Master(mix, kMusicLufs, kMusicCeiling);
    CapSpan(mix, song.overlapFrom, song.overlapTo, kOverlapCeiling);
    return mix;
}
