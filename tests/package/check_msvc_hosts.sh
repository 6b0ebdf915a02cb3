#!/usr/bin/env bash
# Builds a host program of Microsoft's C ABI for each bitness in a folder of a user's own
# beside a copy of the unpacked package, as a Visual C++ user does: with the guide's cl line
# (docs/host-guide.md, "With Visual C++"), which compiles against include/lumivar.h and links
# the package's Lumivar.lib and nothing more, run by clang-cl, LLVM's work-alike of cl, for
# the bitness's *-windows-msvc target and linked by lld-link; then runs it under Wine beside the DLLs that the guide puts
# there (msvc_host_test.cpp), and sees it drive the library.
#
# No MSVC C runtime exists here, so two things of the guide's line change: the test's own
# host program (msvc_host.c) stands in for the example, whose stdio.h and windows.h come with
# Visual C++; and the program brings its own entry point and imports kernel32 through a
# library made from kernel32.def by LLVM's dlltool, as the package's Lumivar.lib is made,
# without the C runtime's stack checks (/GS-).
# Usage: check_msvc_hosts.sh <unpacked package> <clang-cl> <llvm-dlltool> <wine-run>
#                            <msvc_host_test.exe>
set -euo pipefail
unpacked=$1 clang_cl=$2 dlltool=$3 wine_run=$4 host_test=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/package_files.sh"
source "$here/guide_commands.sh"

declare -A target=([x86]=i686-pc-windows-msvc [x64]=x86_64-pc-windows-msvc)
declare -A machine=([x86]=i386 [x64]=i386:x86-64)
example=fade_channel.c

# kernel32_library <folder> <bits>: kernel32.lib there, of kernel32.def's functions; the
# 64-bit one without the stdcall decoration, which x64 does not have.
kernel32_library() {
  local folder=$1 bits=$2
  if [ "$bits" = x86 ]; then
    cp "$here/kernel32.def" "$folder/kernel32.def"
  else
    sed 's/@[0-9]*$//' "$here/kernel32.def" >"$folder/kernel32.def"
  fi
  (cd "$folder" && "$dlltool" -m "${machine[$bits]}" -d kernel32.def -k -l kernel32.lib)
}

# build_host <bits>: the guide's cl line in the user's folder, the host in place of the
# example; says where the program is.
build_host() {
  local bits=$1 folder line
  folder=$(own_folder "msvc-$bits")
  line=$(guide_block "msvc $bits")
  [[ $line == "cl "* && $line == *"$example"* ]] ||
    { echo "the guide's Visual C++ line for $bits is not a cl command building $example: $line" >&2; return 1; }
  cp "$here/msvc_host.c" "$folder/"
  kernel32_library "$folder" "$bits"
  local arguments=${line#cl }
  arguments=${arguments/"$example"/msvc_host.c}
  # shellcheck disable=SC2086 # the guide's arguments, one a word; its folders as this shell writes them
  (cd "$folder" && "$clang_cl" --target="${target[$bits]}" -fuse-ld=lld ${arguments//\\//} /GS- \
     /link /entry:start /nodefaultlib /subsystem:console kernel32.lib) >&2 ||
    { echo "the guide's Visual C++ line for $bits did not build the host: $line" >&2; return 1; }
  echo "$folder"
}

for bits in x86 x64; do
  echo "== $bits"
  folder=$(build_host "$bits") || { fail "no MSVC host for $bits"; continue; }
  echo "the guide's Visual C++ line for $bits, run by clang-cl for ${target[$bits]}, linked the host against $bits/lib/Lumivar.lib"
  run_cmd_lines "$folder" "cmd $bits"
  (cd "$folder" && "$wine_run" "$host_test" "$(winepath -w "$folder/msvc_host.exe")") ||
    fail "the $bits MSVC host did not drive the library as the header promises"
done
exit $failed
