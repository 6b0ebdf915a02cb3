#!/usr/bin/env bash
# Checks that the package comes out byte for byte the same when it is built again from a copy
# of the sources in another folder, into build folders of their own: the release ZIP, the npm
# package in it, the debug ZIP, and the NuGet package. The second build is configured as the
# first (its build type and toolchain files) and builds only what the package is made of
# (release_binaries); it reuses the first build's fetched npm packages.
# Usage: check_reproducible.sh <unpacked package> <source folder> <folder of both builds> <jobs>
set -euo pipefail
source=$2 builds=$3 jobs=$4 # $1, the unpacked package: the ZIPs themselves are compared
second=$(mktemp -d)
trap 'rm -rf "$second"' EXIT

# The sources as they stand, their git folder too (the package's time is that of their last
# commit), without the build folder when it lies inside them.
copy_sources() {
  local excluded=()
  case $builds/ in
    "$source"/*) excluded=(--exclude="./${builds#"$source"/}") ;;
  esac
  mkdir -p "$second/source"
  tar -C "$source" "${excluded[@]}" -cf - . | tar -C "$second/source" -xf -
}

# build_again <win32|win64>: configured as the first build of that name, the copy's own
# toolchain file in place of the first's; the package's install builds nothing more. It
# compiles below the other tests' priority, beside which it runs.
build_again() {
  local name=$1 cache=$builds/$1/CMakeCache.txt
  local build_type toolchain
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache")
  toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$cache")
  if ! cmake -S "$second/source" -B "$second/build/$name" -DCMAKE_BUILD_TYPE="$build_type" \
         -DCMAKE_TOOLCHAIN_FILE="$second/source/${toolchain#"$source"/}" \
         -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >"$second/$name.log" 2>&1 ||
     ! nice -n 10 cmake --build "$second/build/$name" --target release_binaries -j "$jobs" \
         >>"$second/$name.log" 2>&1; then
    cat "$second/$name.log"
    return 1
  fi
}

# unpack_all <ZIP> <folder>: the ZIP unpacked, and each npm package in it beside itself.
unpack_all() {
  local tarball
  mkdir -p "$2"
  (cd "$2" && cmake -E tar xf "$1")
  while IFS= read -r -d '' tarball; do
    mkdir -p "$tarball.unpacked"
    tar xzf "$tarball" -C "$tarball.unpacked"
  done < <(find "$2" -name '*.tgz' -print0)
}

# What differs between two ZIPs: the files in them that differ, the npm package's too, or
# else where the ZIPs themselves first differ (an entry's name, order, time or mode).
show_differences() {
  unpack_all "$1" "$second/differences/first"
  unpack_all "$2" "$second/differences/again"
  local files
  files=$(diff -rq "$second/differences/first" "$second/differences/again" |
            sed "s|$second/differences/||g" || true)
  rm -rf "$second/differences"
  if [ -n "$files" ]; then
    echo "$files"
  else
    echo "  the same files in both; the ZIPs' own records differ: $(cmp "$1" "$2" | sed 's/.*differ: //')"
  fi
}

copy_sources
mkdir -p "$second/build"
ln -s "$builds/npm" "$second/build/npm"
build_again win32
build_again win64
(cd "$second/build/win64" && cpack >"$second/cpack.log" 2>&1) || { cat "$second/cpack.log"; exit 1; }

same=0
for zip in "$builds"/package/Lumivar-*.zip "$builds"/package/Lumivar.*.nupkg; do
  name=$(basename "$zip") again=$second/build/package/$(basename "$zip")
  if [ ! -f "$again" ]; then
    echo "built again in another folder, the package has no $name"
    same=1
  elif cmp -s "$zip" "$again"; then
    echo "$name is the same, byte for byte, built again in another folder"
  else
    echo "$name differs when built again in another folder:"
    show_differences "$zip" "$again"
    same=1
  fi
done
exit $same
