#!/usr/bin/env bash
# Packs the Node.js bindings (examples/node: lumivar.js, its TypeScript declarations, the
# example and the package's README) as an npm package for the release package: both builds'
# Lumivar.dll in its x86/ and x64/ folders, where lumivar.js looks for the one of
# the process's bitness, and for trying without an interface a second copy of each in
# x86/virtual-interface/ and x64/virtual-interface/ beside the virtual FTD2XX.DLL, where the
# library finds it (load({ virtualInterface: true })); koffi bundled with its prebuilt Windows modules (fetched by
# fetch_npm_packages in scripts/lib/setup.sh), so that `npm install lumivar-<version>.tgz`
# needs no registry. The package takes the project's version, and the project's LICENSE.
# Usage: pack-node-bindings.sh <examples/node> <x86 Lumivar.dll> <x64 Lumivar.dll>
#                              <x86 virtual FTD2XX.DLL> <x64 virtual FTD2XX.DLL>
#                              <koffi folder> <version> <destination folder>
set -euo pipefail
bindings=$1 x86_library=$2 x64_library=$3 x86_virtual=$4 x64_virtual=$5 koffi=$6 version=$7
destination=$8
for prebuilt in win32_ia32 win32_x64; do
  if [ ! -f "$koffi/build/koffi/$prebuilt/koffi.node" ]; then
    echo "koffi's $prebuilt module is missing from $koffi: fetch_npm_packages (scripts/lib/setup.sh) fetches it" >&2
    exit 1
  fi
done
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$bindings"/package.json "$bindings"/README.md "$bindings"/*.js "$bindings"/*.d.ts \
  "$(dirname "$0")/../LICENSE" "$stage/"
mkdir -p "$stage/x86/virtual-interface" "$stage/x64/virtual-interface" "$stage/node_modules"
cp "$x86_library" "$stage/x86/Lumivar.dll"
cp "$x64_library" "$stage/x64/Lumivar.dll"
cp "$x86_library" "$x86_virtual" "$stage/x86/virtual-interface/"
cp "$x64_library" "$x64_virtual" "$stage/x64/virtual-interface/"
cp -R "$koffi" "$stage/node_modules/koffi"
(cd "$stage" && npm pkg set version="$version" && npm pack --silent --pack-destination "$stage" >/dev/null)
mkdir -p "$destination"
cp "$stage/lumivar-$version.tgz" "$destination/"
