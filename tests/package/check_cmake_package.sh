#!/usr/bin/env bash
# Runs the guide's CMake commands (docs/host-guide.md, "With CMake") as a user of each
# toolchain does: in a project of its own beside a fresh copy of the unpacked package, holding
# the guide's CMakeLists.txt and a copy of the C example, configured with the package's folder
# of one bitness on CMAKE_PREFIX_PATH. With MinGW-w64, for each bitness, the project builds
# against that folder's libLumivar.dll.a, finds its Lumivar.dll beside the program through
# $<TARGET_RUNTIME_DLLS> and installs it with the program, and with the guide's copy of the
# virtual FTD2XX.DLL the program runs to its last levels. A build of the other bitness is
# refused with the version file's reason, and one for another system than Windows with the
# package's. A 32-bit build of Microsoft's ABI (clang-cl) is
# given x86/lib/Lumivar.lib to link: it is configured only, since no MSVC C runtime exists here
# for the example to link with. The toolchain reaches the guide's commands, run as written,
# through CMake's CMAKE_TOOLCHAIN_FILE environment variable, which a new build folder takes.
# Usage: check_cmake_package.sh <unpacked package> <wine-run> <run_watched_host.exe>
#          <MinGW toolchain file, 32-bit> <MinGW toolchain file, 64-bit>
#          <toolchain file of Microsoft's ABI, 32-bit>
set -euo pipefail
unpacked=$1 wine_run=$2 runner=$3 msvc_toolchain=$6
declare -A mingw_toolchain=([x86]=$4 [x64]=$5)
source "$(dirname "$0")/package_files.sh"
source "$(dirname "$0")/guide_commands.sh"
version=${top##*/Lumivar-}

# project <name>: the guide's project, $work/<name>/fade_channel, beside a fresh copy of the
# package.
project() {
  local folder
  folder=$(own_folder "$1")
  guide_block "cmake project" >"$folder/CMakeLists.txt"
  echo "$folder"
}

# The copy of the package beside a project, as CMake names its folders.
package_beside() { (cd "$1/../$(basename "$top")" && pwd -P); }

# in_project <project> <toolchain file> <commands>: the commands there, with that toolchain;
# their output in <project>/cmake.log.
in_project() {
  (cd "$1" && CMAKE_TOOLCHAIN_FILE=$2 bash -e -c "$3") >"$1/cmake.log" 2>&1
}

# The guide's configure line for a bitness, the first of its block.
configure_line() {
  local line
  line=$(guide_block "cmake $1" | head -n 1)
  [[ $line == "cmake -S "* ]] || { echo "the guide's CMake block for $1 does not start with its configure line: $line" >&2; return 1; }
  echo "$line"
}

# expect_linked <project> <file of its link command> <package file>: the program links it.
expect_linked() {
  local linked=$1/build/CMakeFiles/fade_channel.dir/$2 wanted
  wanted=$(package_beside "$1")/$3
  grep -qF "$wanted" "$linked" && return 0
  fail "the build of $(basename "$(dirname "$1")") does not link $3; its link command: $(cat "$linked")"
  return 1
}

check_mingw_build() {
  local bits=$1 folder package program name="the CMake build for $1 with MinGW-w64"
  folder=$(project "mingw-$bits")
  package=$(package_beside "$folder")
  in_project "$folder" "${mingw_toolchain[$bits]}" "$(guide_block "cmake $bits")" ||
    { fail "$name failed:"; cat "$folder/cmake.log"; return; }
  expect_linked "$folder" linkLibs.rsp "$bits/lib/libLumivar.dll.a" || return
  cmp -s "$folder/build/Lumivar.dll" "$package/$bits/bin/Lumivar.dll" ||
    { fail "$name: \$<TARGET_RUNTIME_DLLS> did not put $bits/bin/Lumivar.dll beside the program"; return; }
  if ! cmake --install "$folder/build" --prefix "$folder/installed" >>"$folder/cmake.log" 2>&1 ||
     ! cmp -s "$folder/installed/bin/Lumivar.dll" "$package/$bits/bin/Lumivar.dll"; then
    fail "$name: the install did not put $bits/bin/Lumivar.dll beside the program"
    return
  fi
  run_cmd_lines "$folder" "cmake cmd $bits"
  read -r program < <(guide_block "cmake run")
  watch "$folder" "$name" "$program"
}

refusals=0
# check_refused <toolchain> <toolchain file, or "" for this machine's own> <folder given>
# <reason>: configuring with the folder fails, and says why.
check_refused() {
  local toolchain=$1 file=$2 given=$3 reason=$4 folder configure
  refusals=$((refusals + 1))
  folder=$(project "refused-$refusals")
  configure=$(configure_line "$given") || { fail "no configure line"; return; }
  if in_project "$folder" "$file" "$configure"; then
    fail "a build with $toolchain took the $given folder"
  elif ! grep -qF "$reason" "$folder/cmake.log"; then
    fail "a build with $toolchain given the $given folder failed without the reason \"$reason\":"
    cat "$folder/cmake.log"
  else
    echo "a build with $toolchain given the $given folder is refused: $reason"
  fi
}

check_msvc_abi_configure() {
  local folder configure
  folder=$(project msvc-x86)
  configure=$(configure_line x86) || { fail "no configure line"; return; }
  in_project "$folder" "$msvc_toolchain" "$configure" ||
    { fail "the CMake configure for x86 with clang-cl failed:"; cat "$folder/cmake.log"; return; }
  expect_linked "$folder" link.txt x86/lib/Lumivar.lib &&
    echo "the CMake build for x86 with clang-cl, Microsoft's ABI, links x86/lib/Lumivar.lib"
}

for bits in x86 x64; do check_mingw_build "$bits"; done
check_refused "MinGW-w64 for x64" "${mingw_toolchain[x64]}" x86 "version: $version, the 32-bit build, \
which a 64-bit program cannot load: give CMAKE_PREFIX_PATH the package's x64 folder"
check_refused "MinGW-w64 for x86" "${mingw_toolchain[x86]}" x64 "version: $version, the 64-bit build, \
which a 32-bit program cannot load: give CMAKE_PREFIX_PATH the package's x86 folder"
check_refused "this machine's own compiler" "" x64 "Lumivar is a Windows DLL, for MSVC's or MinGW-w64's linker"
check_msvc_abi_configure
exit $failed
