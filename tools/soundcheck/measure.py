#!/usr/bin/env python3
"""What a player hears over whole busy stages, measured.

    tools/soundcheck/measure.py [--build build] [--sound assets/sound] [--wav DIR] [--files]

Runs stgame_trace over tests/inputs/busy.txt for both editions (a stage and
the first 30 s of the next, so the last track's tail over the wrap is in it),
mixes each sound the trace plays the way the game's mixer does (one channel
a sound, a restart cuts it off, a start waits for the next 1024-frame buffer,
33 ms a frame), and prints the figures below. Loudness is ffmpeg's ebur128,
spectra are numpy's; decoding is ffmpeg's (gapless, as the game decodes).
--wav writes the stems and the mix of each edition, to listen to; --files
gives only the figures of the files, without running the game.

realtime.sh records the real game's mix through SDL's disk audio driver and
holds it against this offline one (compare.py).

Run by hand; needs ffmpeg and python3-numpy.
"""
import argparse
import itertools
import os
import re
import subprocess
import sys
import tempfile

import numpy as np

RATE = 44100
FRAME = 0.033  # seconds a frame, as the frame clock keeps them
BUFFER = 1024    # the mixer's buffer: a start waits for the next one
STAGE = 14300
EXTRA = 900      # frames of the next stage, 30 s
FILES = {"bgm001": "bgm01.mp3", "bgm002": "bgm02.mp3", "bgm003": "bgm03.mp3",
         "hit": "bom2.mp3", "pow": "SHOT.mp3", "loc": "Loc2.mp3"}
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def decode(path):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "f32le", "-ac", "2",
                          "-ar", str(RATE), "-"], check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype="<f4").reshape(-1, 2).astype(np.float64)


def plays(build, edition, frames):
    """(frame, name) of every sound the trace plays."""
    trace = subprocess.Popen(
        [os.path.join(build, "bin", "stgame_trace"), "--edition", edition, "--frames",
         str(frames), "--input", os.path.join(ROOT, "tests", "inputs", "busy.txt"), "--lines"],
        stdout=subprocess.PIPE, cwd=os.path.join(ROOT, "assets"))
    grep = subprocess.run(["grep", "-E", "^(F|P) "], stdin=trace.stdout, capture_output=True,
                          text=True)
    trace.wait()
    out, frame = [], 0
    for line in grep.stdout.splitlines():
        f = line.split()
        if f[0] == "F":
            frame = int(f[1])
        else:
            out.append((frame, f[1]))
    return out


def mix(events, sounds, frames):
    """One stem a sound name, as the game's mixer plays them."""
    n = int(frames * FRAME * RATE) + RATE
    stems = {}
    last = {}
    for frame, name in events:
        t = (frame - 1) * FRAME
        start = -(-int(round(t * RATE)) // BUFFER) * BUFFER
        if last.get(name, (None,))[0] == start:
            continue  # a second call in the same buffer changes nothing
        stem = stems.setdefault(name, np.zeros((n, 2)))
        pcm = sounds[name]
        if name in last:  # cut off what still plays on this channel
            s0, length = last[name]
            stem[start:s0 + length] = 0
        length = min(len(pcm), n - start)
        stem[start:start + length] += pcm[:length]
        last[name] = (start, length)
    return stems


def ebur128(x):
    """Momentary and short-term loudness every 100 ms (ffmpeg's ebur128)."""
    with tempfile.NamedTemporaryFile(suffix=".f32") as f:
        x.astype("<f4").tofile(f.name)
        log = subprocess.run(["ffmpeg", "-nostats", "-hide_banner", "-loglevel", "verbose", "-f",
                              "f32le", "-ar", str(RATE), "-ac", "2", "-i", f.name, "-af",
                              "ebur128=framelog=verbose", "-f", "null", "-"],
                             capture_output=True, text=True, errors="replace").stderr
    m, s = [], []
    # Over digital silence ffmpeg writes nan or -inf: no loudness, -120.
    value = lambda v: -120.0 if v in ("nan", "-inf", "inf") else float(v)
    for mm, ss in re.findall(r"M:\s*(-?[\d.]+|-?inf|nan)\s+S:\s*(-?[\d.]+|-?inf|nan)", log):
        m.append(value(mm))
        s.append(value(ss))
    return np.array(m), np.array(s)


def gated(m, lo, hi):
    """Integrated loudness of the momentary blocks from lo to hi seconds."""
    e = 10 ** ((m[int(lo * 10):int(hi * 10)] + 0.691) / 10)
    e = e[e > 10 ** ((-70 + 0.691) / 10)]
    if not len(e):
        return -70.0
    rel = -0.691 + 10 * np.log10(e.mean()) - 10
    e = e[e > 10 ** ((rel + 0.691) / 10)]
    return -0.691 + 10 * np.log10(e.mean())


def psd(x, n=8192):
    """Average power spectrum of the mid signal (Hann, half overlap)."""
    mid = x.mean(axis=1)
    w = np.hanning(n)
    count = max(1, (len(mid) - n) // (n // 2))
    acc = np.zeros(n // 2 + 1)
    for i in range(count):
        acc += np.abs(np.fft.rfft(mid[i * n // 2:i * n // 2 + n] * w)) ** 2
    return np.fft.rfftfreq(n, 1 / RATE), acc / count


def band(f, p, lo, hi):
    return p[(f >= lo) & (f < hi)].sum()


def octave(f, p, centre):
    return band(f, p, centre / 2 ** 0.5, centre * 2 ** 0.5)


def band_envelope(x, lo, hi, hop=256, n=1024):
    """Energy in lo..hi Hz, frame by frame (hop samples)."""
    mid = x.mean(axis=1)
    w = np.hanning(n)
    f = np.fft.rfftfreq(n, 1 / RATE)
    sel = (f >= lo) & (f < hi)
    frames = (len(mid) - n) // hop
    idx = np.arange(n)[None, :] + hop * np.arange(frames)[:, None]
    power = np.abs(np.fft.rfft(mid[idx] * w, axis=1)) ** 2
    return power[:, sel].sum(axis=1)


def runs(frames):
    """(first, last) of each run of consecutive frames."""
    out = []
    for k, g in itertools.groupby(enumerate(sorted(set(frames))), lambda p: p[1] - p[0]):
        g = list(g)
        out.append((g[0][1], g[-1][1]))
    return out


def pitch_salience(x, seconds=0.15, win=0.02):
    """The median over 20 ms windows of the first `seconds` of the normalised
    autocorrelation's highest peak at lags of 0.5 to 12 ms (1 for a steady
    tone, near 0 for noise), and the frequency of the strongest spectral line."""
    mid = x.mean(axis=1)[:int(seconds * RATE)]
    n = int(win * RATE)
    vals = []
    for s in range(0, len(mid) - n, n // 2):
        seg = mid[s:s + n] - mid[s:s + n].mean()
        if np.sum(seg ** 2) < 1e-9:
            continue
        ac = np.correlate(seg, seg, "full")[n - 1:]
        ac /= ac[0]
        lo, hi = int(0.0005 * RATE), int(0.012 * RATE)
        vals.append(ac[lo:hi].max())
    power = np.abs(np.fft.rfft(mid * np.hanning(len(mid)), 1 << 16))
    f = np.fft.rfftfreq(1 << 16, 1 / RATE)
    sel = f > 60
    return float(np.median(vals)), float(f[sel][np.argmax(power[sel])])


def lr_correlation(x):
    return float(np.corrcoef(x[:, 0], x[:, 1])[0, 1])


def centroid(f, p):
    return float((f * p).sum() / p.sum())


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--sound", default=os.path.join(ROOT, "assets", "sound"))
    ap.add_argument("--wav", help="write the stems and mixes here")
    ap.add_argument("--files", action="store_true", help="only the figures of the files")
    args = ap.parse_args()

    sounds = {k: decode(os.path.join(args.sound, v)) for k, v in FILES.items()}
    frames = STAGE + EXTRA
    tracks = ["bgm001", "bgm002", "bgm003"]

    print("== the music files")
    for name in tracks:
        m, _ = ebur128(sounds[name])
        print(f"  {name}: {len(sounds[name]) / RATE:6.2f} s, {gated(m, 0, 1e9):6.1f} LUFS, "
              f"peak {20 * np.log10(np.abs(sounds[name]).max()):5.1f} dBFS")
    for name in ("hit", "loc"):
        print(f"  {name}: {len(sounds[name]) / RATE * 1000:6.1f} ms, "
              f"peak {20 * np.log10(np.abs(sounds[name]).max()):5.1f} dBFS")
    print(f"  sizes: " + ", ".join(
        f"{v} {os.path.getsize(os.path.join(args.sound, v)) // 1024} KiB" for v in FILES.values()))

    print("\n== the music's balance (whole files)")
    spectra = {}
    for name in tracks:
        f, p = psd(sounds[name])
        spectra[name] = (f, p)
        low = band(f, p, 1, 150) / band(f, p, 1, RATE)
        tilt = 10 * np.log10(octave(f, p, 4000) / octave(f, p, 1000))
        print(f"  {name}: {100 * low:4.1f} % of the energy below 150 Hz; "
              f"4 kHz octave {tilt:+5.1f} dB against 1 kHz")

    print("\n== three pieces, three palettes: average spectra (dB, 50 Hz to 16 kHz) correlated")
    for a, b in itertools.combinations(tracks, 2):
        f, pa = spectra[a]
        pb = spectra[b][1]
        sel = (f >= 50) & (f < 16000)
        c = np.corrcoef(10 * np.log10(pa[sel] + 1e-20), 10 * np.log10(pb[sel] + 1e-20))[0, 1]
        print(f"  {a} / {b}: {c:.3f}")

    print("\n== the hit sound (the file)")
    sal, hz = pitch_salience(sounds["hit"])
    print(f"  first 150 ms: pitch salience {sal:.2f}, strongest line {hz:.0f} Hz; "
          f"left/right correlation {lr_correlation(sounds['hit']):.2f}")

    for edition in () if args.files else ("a", "b"):
        events = plays(args.build, edition, frames)
        stems = mix(events, sounds, frames)
        n = len(next(iter(stems.values())))
        music = sum(stems.get(t, np.zeros((n, 2))) for t in tracks)
        hit = stems.get("hit", np.zeros((n, 2)))
        loc = stems.get("loc", np.zeros((n, 2)))
        effects = hit + loc
        total = music + effects
        if args.wav:
            os.makedirs(args.wav, exist_ok=True)
            for label, x in (("music", music), ("hit", hit), ("loc", loc), ("mix", total)):
                path = os.path.join(args.wav, f"{edition}_{label}.wav")
                with tempfile.NamedTemporaryFile(suffix=".f32") as t:
                    x.astype("<f4").tofile(t.name)
                    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "f32le", "-ar", str(RATE),
                                    "-ac", "2", "-i", t.name, path], check=True)
        mm, ms = ebur128(music)
        hm, _ = ebur128(hit)
        em, es = ebur128(effects)
        tm, _ = ebur128(total)
        sec = lambda fr: (fr - 1) * FRAME
        print(f"\n== edition {edition}")
        print(f"  mix: {gated(tm, 0, sec(STAGE)):.1f} LUFS over the stage, "
              f"peak {20 * np.log10(np.abs(total).max()):.1f} dBFS "
              f"({np.mean(np.abs(total) >= 1.0) * 100:.4f} % of samples at full scale)")
        print("  the music from each cue of the last track to the next cue "
              "(short-term loudness, 3 s):")
        for cue, nxt in ((5000, 7500), (12500, STAGE + 10)):
            a, b = sec(cue) + 3, sec(nxt)
            s = ms[int(a * 10):int(b * 10)]
            e = es[int(a * 10):int(b * 10)]
            body = np.median(s)
            under = np.sum(s < body - 6) / 10
            print(f"    {cue}-{nxt}: median {body:6.1f}, lowest {s.min():6.1f} LUFS, "
                  f"{under:4.1f} s more than 6 LU under its median; effects median "
                  f"{np.median(e):6.1f}; music in its last 23 s before the cue "
                  f"{gated(mm, b - 23, b):6.1f} LUFS")
        w0, w1 = sec(STAGE + 10), sec(STAGE + 10) + 23
        print(f"    over the wrap, the first 23 s of the next stage: music {gated(mm, w0, w1):.1f} "
              f"LUFS, peak {20 * np.log10(np.abs(music[int(w0 * RATE):int(w1 * RATE)]).max()):.1f}"
              f" dBFS")
        # The hit stem against the music, over the stage and the busiest 10 s.
        hits = [fr for fr, nm in events if nm == "hit" and fr <= STAGE]
        # Calls in one frame restart the sound once.
        starts = sorted(set(hits))
        busiest = max(sum(1 for h in starts if s0 <= h < s0 + 300) for s0 in starts) if hits else 0
        print(f"  hit: {len(hits)} plays, up to {busiest} starts in 10 s; "
              f"{gated(mm, 0, sec(STAGE)) - gated(hm, 0, sec(STAGE)):.1f} LU under the music "
              f"over the stage; stem left/right correlation "
              f"{lr_correlation(hit[:int(sec(STAGE) * RATE)]):.2f}")
        # The lock tick over its holds: runs of frames that play it.
        locks = [fr for fr, nm in events if nm == "loc" and fr <= STAGE]
        holds = [r for r in runs(locks) if r[1] - r[0] >= 15]
        longest = max((r[1] - r[0] + 1 for r in runs(locks)), default=0) * FRAME
        f_loc, p_loc = psd(sounds["loc"], 256)
        tone = f_loc[np.argmax(p_loc)]
        lo, hi = tone / 2 ** 0.5, tone * 2 ** 0.5
        margins, high, cents, mods = [], [], [], []
        for r0, r1 in holds:
            a, b = int(sec(r0) * RATE), int(sec(r1 + 1) * RATE)
            fl, pl = psd(loc[a:b], 4096)
            fm, pm = psd(music[a:b], 4096)
            margins.append(10 * np.log10(band(fl, pl, lo, hi) / band(fm, pm, lo, hi)))
            high.append(band(fl, pl, 4000, RATE) / band(fl, pl, 1, RATE))
            cents.append(centroid(fl, pl))
            env = band_envelope(loc[a:b], lo, hi)
            power = np.abs(np.fft.rfft((env - env.mean()) * np.hanning(len(env)), 1 << 14))
            fe = np.fft.rfftfreq(1 << 14, 256 / RATE)
            sel = (fe > 2) & (fe < 100)
            mods.append(fe[sel][np.argmax(power[sel])])
        if holds:
            print(f"  lock tick: longest hold {longest:.1f} s; over {len(holds)} holds of 0.5 s "
                  f"or more, against the music in its octave ({lo:.0f}-{hi:.0f} Hz): median "
                  f"{np.median(margins):+.1f} dB (worst {min(margins):+.1f}); energy above 4 kHz "
                  f"{100 * np.median(high):.1f} %; centroid {np.median(cents):.0f} Hz; strongest "
                  f"rhythm of its envelope {np.median(mods):.1f} Hz")
    return 0


if __name__ == "__main__":
    sys.exit(main())
