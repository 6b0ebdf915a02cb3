#!/usr/bin/env bash
# Makes the installed Windows binaries release binaries: each DLL and EXE under the install
# folder loses its symbols and debug information, which go into <binary>.debug beside it, and
# names that file and its CRC in a GNU debug link, by which gdb finds it. With the .debug
# files beside the binaries, addr2line -e <binary>.debug reads a crash address. The package
# ships the .debug files in a ZIP of their own (cmake/write-package-zips.cmake).
# Usage: split-debug-info.sh <objcopy of the build's machine> <install folder>
set -euo pipefail
objcopy=$1 installed=$2
# objcopy writes the current time into the PE header it rewrites, unless SOURCE_DATE_EPOCH
# names one: 0, as the linker leaves it (--no-insert-timestamp).
export SOURCE_DATE_EPOCH=0
while IFS= read -r -d '' binary; do
  "$objcopy" --only-keep-debug "$binary" "$binary.debug"
  "$objcopy" --strip-all --add-gnu-debuglink="$binary.debug" "$binary"
done < <(find "$installed" -type f \( -iname '*.dll' -o -iname '*.exe' \) -print0)
