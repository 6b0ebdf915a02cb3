#!/usr/bin/env bash
# The main command: installs what is missing, builds the Windows binaries (only what changed),
# says where they are, and starts the tester and the line monitor side by side on the virtual
# interface.
#
# The build puts them in a folder of their own, build/win32/try/, with Lumivar.dll and the
# virtual FTD2XX.DLL beside the tester: the library takes the driver from beside the program
# first, and the product folder bin/ stays free of the virtual one. LumivarTour.exe there
# starts both programs.
#  - On a desktop (DISPLAY set) they open for you, in a Wine prefix of their own
#    (build/wineprefix-desktop); the command ends when you have closed both windows.
#  - Without a display they open on a virtual one and the tour drives the tester as a person
#    would: it prints what the line carried and keeps pictures of both windows in try/.
# With the argument win64 it does the same with the 64-bit build, in build/win64/.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/setup.sh"

ensure_packages || exit 1
case ${1:-win32} in
  win32) build=$win32_build; build_tree win32 || exit 1 ;;
  win64) build=$win64_build; build_tree win64 || exit 1 ;;
  *) echo "usage: run.sh [win32|win64]"; exit 2 ;;
esac

echo
echo "== built"
for f in "$build"/bin/*.dll "$build"/bin/*.exe "$build"/bin/*.a "$build"/virtual/*.DLL; do
  [ -e "$f" ] && echo "  $f"
done
try="$build/try"
echo "  $try/: the tester, Lumivar.dll, the virtual FTD2XX.DLL, the monitor and the tour"

start_both_for_a_person() {
  # No Mono or Gecko: the programs need neither, and a new prefix would ask for them.
  export WINEPREFIX="$build_root/wineprefix-desktop" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  echo
  "$fixed_layout" wine "$try/LumivarTour.exe" | tr -d '\r'
}

run_the_tour_on_a_virtual_display() {
  start_wine_session || return 1
  echo
  echo "== no display here: the tour runs on a virtual one"
  # A failed tour must not leave the pictures of an earlier one to be taken for its own.
  rm -f "$try/tour-tester.png" "$try/tour-monitor.png"
  "$root/rig/wine/wine-run" "$try/LumivarTour.exe" --scripted
  local rc=$? picture
  echo
  echo "== the pictures, on this machine:"
  for picture in "$try/tour-tester.png" "$try/tour-monitor.png"; do
    [ -e "$picture" ] && echo "  $picture"
  done
  return "$rc"
}

if [ -n "${DISPLAY:-}" ]; then
  start_both_for_a_person
else
  run_the_tour_on_a_virtual_display
fi
