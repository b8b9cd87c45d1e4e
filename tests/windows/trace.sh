#!/usr/bin/env bash
# stgame_trace.exe under Wine gives the committed traces, byte for byte, of
# both editions, whole stages, busy and idle: the same as the Linux build.
#   trace.sh STGAME_TRACE_EXE GOLDEN_DIR
set -uo pipefail
exe=$1 golden=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
trap wine_cleanup EXIT
wine_boot || exit 1
cat >"$work/trace" <<WRAP
#!/bin/sh
exec timeout -s KILL 300 wine "$exe" "\$@"
WRAP
chmod +x "$work/trace"
bash "$here/../golden.sh" "$work/trace" "$golden" "a b"
status_golden=$?
# No offscreen renderer on Windows: --png says so and exits 2.
timeout -s KILL 60 wine "$exe" --frames 2 --png "$work/png" >/dev/null 2>"$work/png.err"
status=$?
if [ "$status" = 2 ] && grep -q -- '--png: .*Linux only' "$work/png.err"; then
  echo "ok: --png exits 2 and says why"
else
  echo "FAIL: --png: exit $status, said: $(cat "$work/png.err")"; exit 1
fi
exit $status_golden
