#!/usr/bin/env python3
"""The real game's mix against measure.py's offline one.

    tools/soundcheck/compare.py OUT.raw EDITION FRAMES [BUILD]

OUT.raw is what SDL's disk audio driver wrote (realtime.sh makes it). The two
are lined up by cross-correlation, then compared: loudness and peak, and, over
each lock hold of a second or more, the level and the rhythm of the lock
tick's octave.
"""
import os
import sys

import numpy as np

import measure as m


def main():
    raw, edition, frames = sys.argv[1], sys.argv[2], int(sys.argv[3])
    build = sys.argv[4] if len(sys.argv) > 4 else os.path.join(m.ROOT, "build")
    rate = m.RATE
    real = np.fromfile(raw, dtype="<i2").reshape(-1, 2) / 32768.0
    sounds = {k: m.decode(os.path.join(m.ROOT, "assets", "sound", v)) for k, v in m.FILES.items()}
    events = m.plays(build, edition, frames)
    offline = sum(m.mix(events, sounds, frames).values())

    # The window starts its sound a little after its first frame.
    span = min(len(real), len(offline), 30 * rate)
    size = 1 << int(np.ceil(np.log2(2 * span)))
    c = np.fft.irfft(np.fft.rfft(real[:span, 0], size) * np.conj(np.fft.rfft(offline[:span, 0], size)))
    lag = int(np.argmax(c[:3 * rate]))
    real = real[lag:]
    n = min(len(real), len(offline)) - rate
    real, offline = real[:n], offline[:n]
    print(f"the window's sound starts {lag / rate:.3f} s after the offline mix's")
    for label, x in (("window", real), ("offline", offline)):
        mm, _ = m.ebur128(x)
        print(f"  {label:8s} {m.gated(mm, 0, 1e9):6.1f} LUFS, peak "
              f"{20 * np.log10(np.abs(x).max()):5.1f} dBFS")
    locks = [fr for fr, nm in events if nm == "loc"]
    for r0, r1 in [r for r in m.runs(locks) if r[1] - r[0] >= 30]:
        a, b = int((r0 - 1) * m.FRAME * rate), int(r1 * m.FRAME * rate)
        line = f"  lock hold, frames {r0}-{r1}:"
        for label, x in (("window", real), ("offline", offline)):
            env = m.band_envelope(x[a:b], 1600, 1950)
            power = np.abs(np.fft.rfft((env - env.mean()) * np.hanning(len(env)), 1 << 14))
            fe = np.fft.rfftfreq(1 << 14, 256 / rate)
            sel = (fe > 2) & (fe < 100)
            f, p = m.psd(x[a:b], 4096)
            line += (f" {label} {10 * np.log10(m.band(f, p, 1600, 1950)):.1f} dB, rhythm "
                     f"{fe[sel][np.argmax(power[sel])]:.1f} Hz;")
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
