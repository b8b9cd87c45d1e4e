#!/usr/bin/env bash
# What the real game plays, to hold measure.py's offline mix against:
#   tools/soundcheck/realtime.sh EDITION FRAMES OUT.raw [BUILD]
# replays the first FRAMES frames of tests/inputs/busy.txt in the window under
# Xvfb, with SDL's disk audio driver writing the mix to OUT.raw (44.1 kHz,
# 16-bit stereo), and checks the frames' digests against stgame_trace's; then
# compares the mix with the offline one (compare.py). Run by hand; needs Xvfb.
set -euo pipefail
edition=$1 frames=$2 out=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${4:-$root/build}" && pwd)
work=$(mktemp -d)
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT

version=$("$build/bin/stgame_$edition" --version | awk '{print $NF}')
{
  printf '# VORTANIX input recording\n# edition %s\n# version %s\n' "$edition" "$version"
  grep -v '^#' "$root/tests/inputs/busy.txt" | awk -v n="$frames" '$1 <= n'
  printf '# frames %s\n' "$frames"
} >"$work/run.txt"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
(cd "$root/assets" && DISPLAY=:$(head -1 "$work/display") LIBGL_ALWAYS_SOFTWARE=1 \
   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out" \
   timeout -s KILL $((frames / 25 + 30)) "$build/bin/stgame_$edition" --scale 1 \
   --replay "$work/run.txt" --frame-digests "$work/digests.txt")
"$build/bin/stgame_trace" --input "$work/run.txt" --frames "$frames" >"$work/trace.txt"
if cmp -s "$work/trace.txt" "$work/digests.txt"; then
  echo "the window's $frames frames are the trace's"
else
  echo "the window's frames differ from the trace's"; exit 1
fi
python3 "$root/tools/soundcheck/compare.py" "$out" "$edition" "$frames" "$build"
