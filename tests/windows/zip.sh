#!/usr/bin/env bash
# The Windows zip holds what its README lists, in one folder, and the programs
# need no DLL but Windows' own: everything else is linked in. Each program
# carries the menu icon as its icon resource, for Explorer and the taskbar.
#   zip.sh ZIP OBJDUMP MENU_ICON_PNG
set -uo pipefail
zip=$1 objdump=$2 menu_icon=$3
name=$(basename "$zip" .zip)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }

unzip -q "$zip" -d "$work" || { echo "FAIL: cannot unpack $zip"; exit 1; }
check "one folder, $name" [ "$(ls "$work")" = "$name" ]
root=$work/$name
for file in stgame_a.exe stgame_b.exe tools/stgame_trace.exe README.txt LICENSE.txt \
  images/back01.png images/jiki1.png \
  sound/bgm01.mp3 sound/bgm02.mp3 sound/bgm03.mp3 sound/bom2.mp3 sound/SHOT.mp3 sound/Loc2.mp3 \
  fonts/NotoSansCJKjp-Bold-subset.otf fonts/OFL.txt; do
  check "holds $file" [ -s "$root/$file" ]
done
for lib in zlib libpng1.6 mpg123 libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype libepoxy \
  gcc-runtime mingw-w64; do
  check "holds the licence of $lib" [ -n "$(ls "$root/licenses/$lib" 2>/dev/null)" ]
done
check "the font's licence is the OFL" grep -q "SIL OPEN FONT LICENSE Version 1.1" "$root/fonts/OFL.txt"
check "README.txt has Windows line ends" grep -q $'\r$' "$root/README.txt"
check "LICENSE.txt is the game's licence" grep -q "Permission is hereby granted" "$root/LICENSE.txt"
extra=$(cd "$root" && find . -type f | grep -v -E '^\./(stgame_(a|b)\.exe|tools/stgame_trace\.exe|README\.txt|LICENSE\.txt|images/[^/]+\.png|sound/[^/]+\.mp3|fonts/[^/]+|licenses/[^/]+/[^/]+)$')
check "nothing else${extra:+ (has: $(echo $extra))}" [ -z "$extra" ]

# Windows' own libraries only (names compared in lower case).
system='shlwapi|kernel32|user32|gdi32|opengl32|msvcrt|winmm|imm32|ole32|oleaut32|setupapi|version|shell32|advapi32|ucrtbase|api-ms-win-[a-z0-9-]+'
for exe in stgame_a stgame_b tools/stgame_trace; do
  dlls=$("$objdump" -p "$root/$exe.exe" | awk '/DLL Name:/ {print tolower($3)}')
  other=$(echo "$dlls" | grep -v -E "^($system)\.dll$")
  check "$exe.exe needs only Windows' DLLs${other:+ (also: $(echo $other))}" [ -z "$other" ]
done

# The icon group as Explorer reads it (wrestool rebuilds the .ico from the
# resources): every size Windows asks for, the largest the menu icon itself.
for exe in stgame_a stgame_b tools/stgame_trace; do
  rm -rf "$work/icon"; mkdir -p "$work/icon/tools"
  if wrestool -x -t 14 -o "$work/icon/$exe.ico" "$root/$exe.exe" 2>"$work/icon/errors" &&
     [ -s "$work/icon/$exe.ico" ]; then
    sizes=$(icotool -l "$work/icon/$exe.ico" | sed -nE 's/.*--width=([0-9]+) --height=([0-9]+) --bit-depth=32.*/\1x\2/p' | sort -n | xargs)
    check "$exe.exe has the icon in 16, 24, 32, 48, 64 and 256 px (has: $sizes)" \
      [ "$sizes" = "16x16 24x24 32x32 48x48 64x64 256x256" ]
    icotool -x -w 256 -o "$work/icon/256.png" "$work/icon/$exe.ico"
    check "$exe.exe's 256 px icon is the menu icon" cmp -s "$work/icon/256.png" "$menu_icon"
  else
    fail "$exe.exe has no icon resource $(cat "$work/icon/errors")"
  fi
done
# The details Explorer shows: product, version, a description, the copyright.
version=${name#VORTANIX-}; version=${version%-windows-x64}
for exe in stgame_a stgame_b tools/stgame_trace; do
  details=$(wrestool -x --raw -t 16 "$root/$exe.exe" 2>/dev/null | iconv -f UTF-16LE -t UTF-8 2>/dev/null |
            tr -c '[:print:]' '\n' | grep -v '^.\?$' | paste -sd'|')
  for pair in "ProductName|VORTANIX" "FileVersion|$version" "ProductVersion|$version" \
              "OriginalFilename|${exe#tools/}.exe" "LegalCopyright|Copyright (c) "; do
    check "$exe.exe's version resource has $pair" grep -qF "$pair" <<<"$details"
  done
  check "$exe.exe's version resource describes it" grep -qE 'FileDescription\|VORTANIX' <<<"$details"
done
[ "$failures" -eq 0 ] || { echo "$failures zip check(s) failed"; exit 1; }
