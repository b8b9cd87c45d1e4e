#!/usr/bin/env bash
# Every kind of damage to each of the game's files, and the faults of its
# surroundings, against the real game under Xvfb:
#   bad_assets.sh GAME VX_WMCLOSE
# Each row either runs (window up, closes with 0, nothing on stderr) or fails
# at start-up: its line on stderr, naming the file and what is wrong, already
# there when the message box shows (or no box where none can show), then exit
# status 1. Every run has a hard time limit and a memory cap, so a hang or a
# blow-up fails its row instead of the machine.
set -uo pipefail
game=$1 wmclose=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11.sh"
limit_s=20 memory_kb=$((3 * 1024 * 1024))
start_display
mkdir -p "$work/home"
export SDL_AUDIODRIVER=dummy HOME=$work/home
unset XDG_CONFIG_HOME

bash "$here/make_fixture.sh" "$work/good" || exit 1
good=$work/good

# Damaged and odd files, made once.
kit=$work/kit; mkdir -p "$kit"
head -c "$(($(stat -c %s "$good/images/jiki1.png") / 2))" "$good/images/jiki1.png" >"$kit/cut.png"
printf 'just some text\n' >"$kit/text"
printf '\xff\xd8\xff<svg xmlns="http://www.w3.org/2000/svg" width="600" height="720"><rect width="600" height="720" fill="#f0f"/></svg>\xff\xd9' >"$kit/svg.jpg"
python3 - "$kit" <<'PY'
import struct, sys, zlib
kit = sys.argv[1]
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
sig = b'\x89PNG\r\n\x1a\n'
def ihdr(w, h):
    return chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
open(kit + '/huge.png', 'wb').write(sig + ihdr(40000, 40000))
raw = b'\0' + b'\x10\x20\x30\xff'
open(kit + '/tiny.png', 'wb').write(sig + ihdr(1, 1) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
# 45 bytes: a header, then an ancillary chunk that runs past the end.
open(kit + '/overlong.png', 'wb').write(sig + ihdr(1, 1) + b'\x00\x10\x00\x00tEXt' + b'a' * 4)
silent = b'\xff\xe3\x18\xc0' + bytes(68)  # 72 ms of MPEG-2.5 silence
open(kit + '/ten_hours.mp3', 'wb').write(silent * 500000)
open(kit + '/one_frame.mp3', 'wb').write(silent)
open(kit + '/midi.mp3', 'wb').write(b'MThd\0\0\0\x06\0\0\0\x01\x00\x60MTrk\0\0\0\x0c\0\x90\x3c\x40\x83\xff\xff\x7f\x80\x3c\0\0')
open(kit + '/tag_only.mp3', 'wb').write(b'ID3\x04\0\0\0\0\0\x10' + bytes(16) + b'no audio here')
# A GIF of the background's size whose code table loops back on itself.
screen = struct.pack('<HHBBB', 1800, 3072, 0x80, 0, 0) + b'\0\0\0\xff\xff\xff'
image = b',' + struct.pack('<HHHHB', 0, 0, 1800, 3072, 0)
open(kit + '/loop.gif', 'wb').write(b'GIF89a' + screen + image + b'\x02\x03\x37\xac\x00\x00;')
PY
truncate -s 65M "$kit/sparse"
"$convert" "$good/images/back01.png" -quality 90 "$kit/back.jpg"
"$convert" "$good/images/jiki1.png" "BMP3:$kit/jiki.bmp"
"$convert" "$good/images/back01.png" -depth 16 -interlace PNG "$kit/back16.png"
sox -n -r 22050 -c 1 "$kit/mono.mp3" synth 1 sine 440 vol 0.5
sox -n -r 44100 -c 2 -b 16 "$kit/tone.wav" synth 1 sine 440 vol 0.5
head -c "$(($(stat -c %s "$good/sound/bgm02.mp3") / 2))" "$good/sound/bgm02.mp3" >"$kit/half.mp3"

# damage DIR FILE HOW: puts the damage HOW in place of FILE in the copy DIR.
damage() {
  local path=$1/$2 how=$3
  rm -rf "$path"
  case $how in
    missing) ;;
    empty) : >"$path" ;;
    folder) mkdir "$path" ;;
    fifo) mkfifo "$path" ;;
    device) ln -s /dev/zero "$path" ;;
    dangling) ln -s "$1/nowhere" "$path" ;;
    looping) ln -s "$path" "$path" ;;
    too-large) ln "$kit/sparse" "$path" 2>/dev/null || cp --sparse=always "$kit/sparse" "$path" ;;
    *) cp "$kit/$how" "$path" ;;
  esac
}

rows=0
# One X client a poll, to keep the server free for the game: "box ID",
# "window ID" or nothing.
shown() {
  xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\":" '
    index($0, "\"D2D") { print "box", $1; exit }
    index($0, t) { print "window", $1; exit }'
}

# run NAME DIR EXPECT [ENV...]: EXPECT is "runs", "box: TEXT" or "exit: TEXT".
run() {
  local name=$1 dir=$2 expect=$3; shift 3
  rows=$((rows + 1))
  local seen="" id="" status line_at_box="" try
  for try in 1 2; do
    (cd "$dir" && ulimit -v "$memory_kb" && exec env "$@" timeout -s KILL "$limit_s" "$game") \
      >"$dir/out.txt" 2>"$dir/err.txt" &
    game_pid=$!
    seen="" id=""
    for _ in $(seq $((limit_s * 5))); do
      kill -0 "$game_pid" 2>/dev/null || break
      read -r seen id < <(shown) && [ -n "$seen" ] && break
      sleep 0.2
    done
    if [ "$seen" = box ]; then
      line_at_box=$(grep -c '^stgame: ' "$dir/err.txt")
      xdotool windowfocus "$id" 2>/dev/null; sleep 0.1; xdotool key Return
    elif [ "$seen" = window ]; then
      sleep 0.5; "$wmclose" "$id"
    fi
    wait "$game_pid"; status=$?; game_pid=""
    # A busy X server can refuse a connection now and then; that is no
    # fault of the row, so it runs once more.
    [ "$expect" != "exit: no display" ] && grep -q '^stgame: no display' "$dir/err.txt" || break
    echo "note: $name: the display refused the connection; once more"
  done
  local got
  case $seen in box) got="box" ;; window) got="runs" ;; *) got="exit" ;; esac
  case $expect in
    runs)
      if [ "$got" != runs ] || [ "$status" != 0 ] || [ -s "$dir/err.txt" ]; then
        fail "$name: wanted a run that closes with 0 and says nothing; got $got, status $status: $(head -3 "$dir/err.txt")"
      else echo "ok: $name: runs"; fi ;;
    *)
      local kind=${expect%%: *} text=${expect#*: }
      if [ "$got" != "$kind" ] || [ "$status" != 1 ]; then
        fail "$name: wanted $kind and status 1; got $got, status $status: $(head -3 "$dir/err.txt")"
      elif [ "$(grep -c . "$dir/err.txt")" != 1 ] || ! grep -qF "stgame: $text" "$dir/err.txt"; then
        fail "$name: wanted the one line 'stgame: $text'; got: $(head -3 "$dir/err.txt")"
      elif [ "$kind" = box ] && [ "$line_at_box" != 1 ]; then
        fail "$name: the line was not on stderr before the box showed"
      else echo "ok: $name: $kind, $(cat "$dir/err.txt")"; fi ;;
  esac
}

# row FILE HOW EXPECT: the game on a copy of the good files with one damaged.
row() {
  local file=$1 how=$2 expect=$3 dir
  dir=$work/row$rows; rm -rf "$dir"; cp -r "$good" "$dir"
  damage "$dir" "$file" "$how"
  run "$file $how" "$dir" "$expect"
  rm -rf "$dir"
}

# Every file of the game's table (the list make_fixture.sh reads).
mapfile -t files < <(awk '{print $2}' "$VX_ASSET_LIST")
for file in "${files[@]}"; do
  row "$file" missing "box: $file: no such file"
done
row images/back01.png empty "box: images/back01.png: is empty"
row images/jiki1.png cut.png "box: images/jiki1.png: truncated or corrupt PNG: a chunk runs past the end of the file"
row images/back01.png folder "box: images/back01.png: is a folder"
row images/jiki1.png fifo "box: images/jiki1.png: is not a regular file (a FIFO)"
row images/back01.png device "box: images/back01.png: is not a regular file (a device)"
row images/jiki1.png dangling "box: images/jiki1.png: is a link to a file that does not exist"
row images/back01.png looping "box: images/back01.png: is a link that loops back on itself"
row images/jiki1.png too-large "box: images/jiki1.png: too large: 65 MB, at most 64 MB"
row images/back01.png text "box: images/back01.png: not a picture the game reads"
row images/back01.png svg.jpg "box: images/back01.png: truncated or corrupt JPEG"
row images/jiki1.png huge.png "box: images/jiki1.png: the PNG picture is 40000 x 40000 pixels"
row images/back01.png tiny.png "box: images/back01.png: picture 1 x 1, needs at least 1800 x 3072"
row images/jiki1.png tiny.png "box: images/jiki1.png: picture 1 x 1, needs at least 1600 x 3600"
row images/back01.png overlong.png "box: images/back01.png: truncated or corrupt PNG: a chunk runs past the end of the file"
row images/back01.png loop.gif "box: images/back01.png: a GIF picture, which the game does not read"
row images/back01.png back.jpg runs
row images/back01.png back16.png runs
row images/jiki1.png jiki.bmp runs
row sound/bgm01.mp3 empty "box: sound/bgm01.mp3: is empty"
row sound/bgm02.mp3 half.mp3 runs
row sound/bgm03.mp3 folder "box: sound/bgm03.mp3: is a folder"
row sound/bom2.mp3 fifo "box: sound/bom2.mp3: is not a regular file (a FIFO)"
row sound/SHOT.mp3 device "box: sound/SHOT.mp3: is not a regular file (a device)"
row sound/Loc2.mp3 dangling "box: sound/Loc2.mp3: is a link to a file that does not exist"
row sound/bgm01.mp3 looping "box: sound/bgm01.mp3: is a link that loops back on itself"
row sound/bom2.mp3 too-large "box: sound/bom2.mp3: too large: 65 MB, at most 64 MB"
row sound/bom2.mp3 text "box: sound/bom2.mp3: not an MP3 or WAV sound"
row sound/SHOT.mp3 midi.mp3 "box: sound/SHOT.mp3: not an MP3 or WAV sound (it is a MIDI file)"
row sound/Loc2.mp3 tag_only.mp3 "box: sound/Loc2.mp3: not an MP3 or WAV sound (a tag with no MPEG audio after it)"
row sound/bgm01.mp3 ten_hours.mp3 "box: sound/bgm01.mp3: lasts 10 h 0 min, at most 15 min"
row sound/Loc2.mp3 one_frame.mp3 runs
row sound/bgm03.mp3 mono.mp3 runs
row sound/bom2.mp3 tone.wav runs

# The surroundings: no display, a damaged font, no OpenGL 3.3, no OpenGL driver.
# The data folder's fonts/ comes before the one beside the program.
mkdir -p "$work/bad-font/fonts" && cp -r "$good/images" "$good/sound" "$work/bad-font/"
echo "not a font" >"$work/bad-font/fonts/NotoSansCJKjp-Bold-subset.otf"
run "no DISPLAY" "$good" "exit: no display" -u DISPLAY -u WAYLAND_DISPLAY
run "only SDL's dummy video" "$good" "exit: no display" SDL_VIDEODRIVER=dummy
run "a damaged font" "$work/bad-font" \
  "box: cannot make the drawing resources: fonts/NotoSansCJKjp-Bold-subset.otf: cannot open font face 0"
mkdir -p "$work/fifo-font/fonts" && cp -r "$good/images" "$good/sound" "$work/fifo-font/"
mkfifo "$work/fifo-font/fonts/NotoSansCJKjp-Bold-subset.otf"
# A FIFO in its place is passed over for the font beside the program.
run "a font that is a FIFO" "$work/fifo-font" runs
# The settings file a FIFO: the defaults, one line, and the game runs.
mkdir -p "$work/fifo-config/vortanix" && mkfifo "$work/fifo-config/vortanix/settings.ini"
rows=$((rows + 1))
(cd "$good" && exec env XDG_CONFIG_HOME="$work/fifo-config" timeout -s KILL "$limit_s" "$game") \
  >"$work/fifo.out" 2>"$work/fifo.err" &
game_pid=$!
id=$(wait_window 10) && { sleep 0.5; "$wmclose" "$id"; }
wait "$game_pid"; status=$?; game_pid=""
if [ -n "$id" ] && [ "$status" = 0 ] && grep -q 'settings.ini.*is not a regular file (a FIFO)' "$work/fifo.err"; then
  echo "ok: settings.ini a FIFO: runs, $(head -1 "$work/fifo.err")"
else
  fail "settings.ini a FIFO: window ${id:-none}, status $status: $(head -3 "$work/fifo.err")"
fi
# With /tmp read-only (where a root may make it so, in a mount namespace of
# its own), the libraries' chatter is still kept off the terminal: one line.
if unshare -m true 2>/dev/null; then
  rows=$((rows + 1))
  (cd "$good" && exec unshare -m sh -c 'mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp &&
     exec env -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL 20 "$0"' "$game") >/dev/null 2>"$work/ro.err"
  if [ "$(grep -c . "$work/ro.err")" = 1 ] && grep -q '^stgame: no display' "$work/ro.err"; then
    echo "ok: /tmp read-only, no display: one line"
  else
    fail "/tmp read-only, no display: wanted one line; got: $(head -3 "$work/ro.err")"
  fi
else
  echo "note: /tmp read-only not tried (no mount namespace here)"
fi
run "OpenGL 2.1" "$good" "box: no OpenGL 3.3" MESA_GL_VERSION_OVERRIDE=2.1
run "no OpenGL driver" "$good" "exit: the display refused a request" LIBGL_DRIVERS_PATH=/nonexistent

# The display going away while the game runs.
rows=$((rows + 1))
(cd "$good" && ulimit -v "$memory_kb" && exec timeout -s KILL "$limit_s" "$game") \
  >"$work/lost.out" 2>"$work/lost.err" &
game_pid=$!
for _ in $(seq 100); do [ -n "$(game_window)" ] && break; sleep 0.1; done
kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
wait "$game_pid"; status=$?; game_pid=""
if [ "$status" = 1 ] && [ "$(cat "$work/lost.err")" = "stgame: the connection to the display was lost" ]; then
  echo "ok: display lost while running: exit 1, $(cat "$work/lost.err")"
else
  fail "display lost while running: status $status: $(head -3 "$work/lost.err")"
fi

echo "$rows rows, $failures failed"
[ "$failures" -eq 0 ]
