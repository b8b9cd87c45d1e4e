#!/usr/bin/env bash
# The Windows installer under Wine and Xvfb: silent installs for the player
# alone and for every user, their shortcuts (in English and in Japanese) and
# their entry under installed apps, the installed game showing its window, and
# silent uninstalls that leave nothing of ours behind.
#   installer.sh SETUP_EXE VX_WMCLOSE MAKE_FIXTURE
set -uo pipefail
setup=$1 wmclose=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh" # work, removed by wine_cleanup
cleanup_hook() { wine_cleanup; }
. "$here/../platform/x11.sh"

wine_boot || exit 1
start_display
# File names beyond ASCII (the Japanese shortcuts) need a UTF-8 locale.
export LC_ALL=C.UTF-8
unix() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
user=$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
drive=$WINEPREFIX/drive_c
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\VORTANIX'
has_key() { wine reg query "$1\\$key" >/dev/null 2>&1; }
ours() { # every file or folder of ours left in the prefix
  find "$drive" -iname '*vortanix*' -o -iname 'stgame_*' -o -name 'はじめに*' -o -name '*エディション*' 2>/dev/null |
    grep -v '/AppData/Roaming/VORTANIX\(/\|$\)' # the player's own settings
}
# run EXE ARGS...: a silent installer or uninstaller, waited for to the end
# (an uninstaller hands over to a copy of itself and returns at once).
run() { timeout -s KILL 120 wine "$@" >"$work/run.log" 2>&1; local s=$?; wineserver -w; return $s; }

check "a silent install for the player alone succeeds" run "$setup" /S /CurrentUser
folder="$drive/users/$user/AppData/Local/Programs/VORTANIX"
menu="$drive/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/VORTANIX"
for f in stgame_a.exe stgame_b.exe tools/stgame_trace.exe uninstall.exe README.txt LICENSE.txt \
         images/back01.png sound/bgm01.mp3 fonts/OFL.txt; do
  check "installed $f" [ -s "$folder/$f" ]
done
check "the tool is not beside the games" [ ! -e "$folder/stgame_trace.exe" ]
check "shortcuts for both editions (has: $(ls "$menu" 2>/dev/null | paste -sd,))" \
  [ -f "$menu/VORTANIX.lnk" ] && [ -f "$menu/VORTANIX B (second edition).lnk" ]
check "an entry under the player's installed apps" has_key HKCU
entry=$(wine reg query "HKCU\\$key" 2>/dev/null | tr -d '\r')
check "named VORTANIX, with its version and a quiet uninstall" \
  grep -q 'DisplayName.*VORTANIX' <<<"$entry" && grep -q 'DisplayVersion.*[0-9]' <<<"$entry" &&
  grep -q 'QuietUninstallString.*uninstall.exe" /S' <<<"$entry"
check "nothing for every user" not has_key HKLM

# The installed game, started from elsewhere as the shortcut does.
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && exec timeout -s KILL 60 wine "$folder/stgame_a.exe" >"$work/out.txt" 2>"$work/err.txt") &
game_pid=$!
if wid=$(poll 30 game_window); then
  check "the installed game shows its window" [ "$(xdotool getwindowname "$wid")" = "$title" ]
  sleep 2; "$wmclose" "$wid"; finish
  check "and closes with 0 (got $status)" [ "$status" = 0 ]
else
  fail "the installed game shows no window"; cat "$work/err.txt"; kill -KILL "$game_pid"; finish
fi
wineserver -w

check "the silent uninstall succeeds" run "$folder/uninstall.exe" /S /CurrentUser
check "and takes the entry away" not has_key HKCU
left=$(ours)
check "and leaves no file of ours${left:+ (left: $(echo "$left" | sed "s|$drive/||" | paste -sd' '))}" [ -z "$left" ]

# Run with administrator rights (as Wine runs everything): for every user,
# here with Japanese shortcut names.
check "a silent install for every user succeeds" run "$setup" /S /LANG=1041
folder="$drive/Program Files/VORTANIX"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/VORTANIX"
check "installed in Program Files" [ -s "$folder/stgame_b.exe" ]
check "Japanese shortcuts for every user (has: $(ls "$menu" 2>/dev/null | paste -sd,))" \
  [ -f "$menu/VORTANIX（第1エディション）.lnk" ] && [ -f "$menu/VORTANIX B（第2エディション）.lnk" ]
check "an entry under every user's installed apps" has_key HKLM
check "the silent uninstall for every user succeeds" run "$folder/uninstall.exe" /S /AllUsers
check "and takes the entry away" not has_key HKLM
left=$(ours)
check "and leaves no file of ours${left:+ (left: $(echo "$left" | sed "s|$drive/||" | paste -sd' '))}" [ -z "$left" ]

[ "$failures" -eq 0 ] || { echo "$failures installer check(s) failed"; exit 1; }
echo "installer: ok"
