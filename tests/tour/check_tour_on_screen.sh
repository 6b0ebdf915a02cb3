#!/usr/bin/env bash
# Runs tour_screen_test.exe on a screen of the given size: a virtual X display of its own and a
# Wine session of its own on it, since every program of one Wine session sees that session's
# one screen (a virtual desktop of another size in the test command's sessions would change
# the screen for every test running there). The session's prefix copies the registry of the
# test command's session and shares its drive C, so that it needs no making; it goes when the
# test ends, and so do its display and its Wine server.
# Usage: check_tour_on_screen.sh <width>x<height> <wine-run> <tour_screen_test.exe>
#                                <try folder> <session folder>
set -uo pipefail
screen=$1 wine_run=$2 test_program=$3 try_folder=$4 session=$5
: "${WINEPREFIX:?the Wine session of the test command}"
shared_prefix=$WINEPREFIX

rm -rf "$session"
mkdir -p "$session/prefix/dosdevices"
xvfb_pid=
end_session() {
  WINEPREFIX="$session/prefix" wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$session"
}
trap end_session EXIT

# The display: Xvfb writes its number into the fifo once it listens.
mkfifo "$session/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$session/display" \
  >"$session/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 30 display <"$session/display" || { echo "Xvfb did not start"; cat "$session/xvfb.log"; exit 1; }

try_windows=$(winepath -w "$try_folder")
cp "$shared_prefix"/{system.reg,user.reg,userdef.reg,.update-timestamp} "$session/prefix/"
ln -s "$shared_prefix/drive_c" "$session/prefix/dosdevices/c:"
ln -s / "$session/prefix/dosdevices/z:"
export WINEPREFIX="$session/prefix" DISPLAY=":$display"
# The session's own background processes started with no output attached, as the test
# command starts those of its sessions: started by the test, they would keep its output open.
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1
"$wine_run" "$test_program" "$try_windows" "${screen%x*}" "${screen#*x}"
