#!/usr/bin/env bash
# Lays out the NuGet package, Lumivar.<version>.nupkg, in a folder, for
# cmake/write-package-zips.cmake to zip: its manifest (dotnet/Lumivar.nuspec with the
# project's version), the two files of the Open Packaging Conventions that NuGet reads a
# package by ([Content_Types].xml, _rels/.rels), both builds' Lumivar.dll as the package ships
# them, stripped, under runtimes/win-x86/native/ and runtimes/win-x64/native/, where .NET takes
# the one of the process's bitness, the managed API (dotnet/Lumivar.cs) compiled by Mono's
# compiler against the .NET SDK's reference netstandard.dll into lib/netstandard2.0/, with its
# XML documentation, and the package's README and the project's LICENSE.
# Usage: pack-nuget-package.sh <dotnet/> <x86 Lumivar.dll> <x64 Lumivar.dll>
#                              <reference netstandard.dll> <version> <destination folder>
set -euo pipefail
sources=$1 x86_library=$2 x64_library=$3 netstandard=$4 version=$5 destination=$6
[ -f "$netstandard" ] || {
  echo "no reference netstandard.dll at $netstandard: fetch_npm_packages (scripts/lib/setup.sh) unpacks the .NET SDK's"
  exit 1
}
rm -rf "$destination"
mkdir -p "$destination/_rels" "$destination/lib/netstandard2.0" \
         "$destination/runtimes/win-x86/native" "$destination/runtimes/win-x64/native"
cp "$x86_library" "$destination/runtimes/win-x86/native/Lumivar.dll"
cp "$x64_library" "$destination/runtimes/win-x64/native/Lumivar.dll"
cp "$sources/README.md" "$(dirname "$0")/../LICENSE" "$destination/"
sed "s/@VERSION@/$version/" "$sources/Lumivar.nuspec" >"$destination/Lumivar.nuspec"
cat >"$destination/[Content_Types].xml" <<'TYPES'
<?xml version="1.0" encoding="utf-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
  <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml" />
  <Default Extension="nuspec" ContentType="application/octet" />
  <Default Extension="dll" ContentType="application/octet" />
  <Default Extension="xml" ContentType="application/octet" />
  <Default Extension="md" ContentType="application/octet" />
  <Override PartName="/LICENSE" ContentType="application/octet" />
</Types>
TYPES
cat >"$destination/_rels/.rels" <<'RELATIONSHIPS'
<?xml version="1.0" encoding="utf-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Type="http://schemas.microsoft.com/packaging/2010/07/manifest" Target="/Lumivar.nuspec" Id="R0" />
</Relationships>
RELATIONSHIPS

# The assembly's version is the project's; its informational version and the rest come from
# the manifest's own words.
compiled=$(mktemp -d)
trap 'rm -rf "$compiled"' EXIT
cat >"$compiled/AssemblyInfo.cs" <<INFO
[assembly: System.Reflection.AssemblyVersion("$version.0")]
[assembly: System.Reflection.AssemblyFileVersion("$version.0")]
[assembly: System.Reflection.AssemblyInformationalVersion("$version")]
[assembly: System.Reflection.AssemblyTitle("Lumivar: DMX512 output through a passive FTDI-based USB-DMX interface")]
[assembly: System.Reflection.AssemblyCopyright("Copyright (c) 2026 the Lumivar authors")]
INFO
# Mono's compiler writes the same bytes for the same sources and output name (no time stamp;
# the module id is drawn from the contents), so the assembly is as reproducible as the rest.
managed=$destination/lib/netstandard2.0
(cd "$compiled" && mcs -nologo -warnaserror+ -target:library -nostdlib -noconfig -unsafe \
   -r:"$netstandard" -doc:Lumivar.Net.xml -out:Lumivar.Net.dll AssemblyInfo.cs "$sources/Lumivar.cs")
cp "$compiled/Lumivar.Net.dll" "$compiled/Lumivar.Net.xml" "$managed/"
