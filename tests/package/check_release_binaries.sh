#!/usr/bin/env bash
# Checks that the package ships release binaries whose crashes can still be read: no DLL or
# EXE in it or in its npm package carries debug sections, and each one in it names, in its GNU
# debug link, the .debug file that the debug ZIP holds at its own place with the CRC that gdb
# checks. From that file addr2line reads the binary's addresses: its entry point to a
# function, and each export to the function of that name in a file of the project's sources.
# Each DLL and EXE, in the package, in its npm package and in the NuGet package beside it,
# carries no debug sections either, and asks Windows to load it at an address of its own and
# to keep its data from running (check_load_flags).
# Usage: check_release_binaries.sh <unpacked package> <objdump> <objcopy> <addr2line>
#                                  <debug ZIP> <source folder> <sources' folder in debug information>
set -euo pipefail
unpacked=$1 objdump=$2 objcopy=$3 addr2line=$4 debug_zip=$5 source=$6 debug_source=$7
source "$(dirname "$0")/package_files.sh"
top=$(package_top)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unpack_packed "$work" "$debug_zip"
ok=0

# A shipped file as the package names it, or the npm package's file within it.
shown() {
  case $1 in
    "$work"/npm/*) echo "node/lumivar-*.tgz:${1#"$work"/npm/}" ;;
    "$work"/nuget/*) echo "Lumivar.*.nupkg:${1#"$work"/nuget/}" ;;
    *) echo "${1#"$top"/}" ;;
  esac
}

# The names of the debug sections in a PE file, if any.
debug_sections() {
  "$objdump" -h "$1" | awk '$2 ~ /^\.debug/ { printf " %s", $2 }'
}

# check_debug_link <binary> <its .debug file>: the link names the file and its CRC-32 (the
# one gzip's trailer carries too).
check_debug_link() {
  local binary=$1 debug_file=$2 name=${1#"$top"/} link=$work/link
  rm -f "$link"
  if ! "$objcopy" --dump-section .gnu_debuglink="$link" "$binary" "$work/copy" 2>/dev/null; then
    echo "$name names no debug file"
    return 1
  fi
  local named crc_offset linked actual
  named=$(tr '\0' '\n' <"$link" | head -n 1)
  crc_offset=$(((${#named} + 4) / 4 * 4))
  linked=$(od -An -tx1 -j "$crc_offset" -N 4 "$link")
  [ "$named" = "$(basename "$debug_file")" ] ||
    { echo "$name names $named as its debug file, not $(basename "$debug_file")"; return 1; }
  [ -f "$debug_file" ] || { echo "the debug ZIP has no ${debug_file#"$work/debug/"}"; return 1; }
  actual=$(gzip -c "$debug_file" | tail -c 8 | od -An -tx1 -N 4)
  [ "$linked" = "$actual" ] ||
    { echo "$name names a debug file of CRC$linked; the debug ZIP's has CRC$actual"; return 1; }
}

# "<export> <RVA>" for each export of a DLL, read off its export table.
exports_of() {
  "$objdump" -p "$1" | awk '
    /^Export Address Table --/ { in_addresses = 1; next }
    /^\[Ordinal\/Name Pointer\] Table/ { in_names = 1; next }
    /^$/ { in_addresses = 0; in_names = 0 }
    in_addresses && /Export RVA/ { gsub(/[][]/, " "); rva[$1] = $4 }
    in_names { gsub(/[][]/, " "); print $2, rva[$1] }'
}

# check_addresses <binary> <its .debug file>: where a crash address is read.
check_addresses() {
  local binary=$1 debug_file=$2 name=${1#"$top"/} header base entry function place
  header=$("$objdump" -p "$binary")
  base=0x$(awk '/^ImageBase/ { print $2 }' <<<"$header")
  entry=0x$(awk '/^AddressOfEntryPoint/ { print $2 }' <<<"$header")
  function=$("$addr2line" -f -e "$debug_file" "$(printf '%#x' $((base + entry)))" | head -n 1)
  [ "$function" != "??" ] || { echo "$name: its debug file names no function at its entry point"; return 1; }
  local exported rva wrong=0
  while read -r exported rva; do
    { read -r function; read -r place; } < <("$addr2line" -f -e "$debug_file" "$(printf '%#x' $((base + 0x$rva)))")
    # 32-bit stdcall functions are named with their arguments' size: UpdateDmx@4.
    [[ $function =~ ^(.*)@[0-9]+$ ]] && function=${BASH_REMATCH[1]}
    local file=${place%%:*}
    if [ "$function" != "$exported" ] || [ ! -f "$source/${file#"$debug_source"/}" ]; then
      echo "$name: its debug file reads the address of $exported as $function, $place"
      wrong=1
    fi
  done < <(exports_of "$binary")
  return $wrong
}

# check_load_flags <binary>: in its DllCharacteristics, DYNAMIC_BASE (0x40), which lets
# Windows load it at a new address at every boot, and NX_COMPAT (0x100), which keeps its data
# and stack from running; in a 64-bit one (PE32+) HIGH_ENTROPY_VA (0x20) too, which lets that
# address lie anywhere in the 64-bit space. A DLL also needs its .reloc section, without which
# no loader can move it from its preferred base. Names each one missing.
check_load_flags() {
  local binary=$1 name header characteristics flag wrong=0
  name=$(shown "$binary")
  header=$("$objdump" -p "$binary")
  characteristics=$(awk '/^DllCharacteristics/ { print $2 }' <<<"$header")
  [ -n "$characteristics" ] || { echo "$name: objdump shows no DllCharacteristics"; return 1; }
  local flags=(DYNAMIC_BASE:0x40 NX_COMPAT:0x100)
  [ "$(awk '/^Magic/ { print $2 }' <<<"$header")" = 020b ] && flags+=(HIGH_ENTROPY_VA:0x20)
  for flag in "${flags[@]}"; do
    if (((0x$characteristics & ${flag#*:}) == 0)); then
      echo "$name lacks ${flag%:*} (${flag#*:}): its DllCharacteristics are 0x$characteristics"
      wrong=1
    fi
  done
  if [[ ${binary,,} == *.dll ]] &&
    ! "$objdump" -h "$binary" | awk '$2 == ".reloc" { found = 1 } END { exit !found }'; then
    echo "$name has no .reloc section: no loader can move it from its preferred base"
    wrong=1
  fi
  return $wrong
}

mapfile -t shipped < <(find "$top" "$work/npm" "$work/nuget" -type f \( -iname '*.dll' -o -iname '*.exe' \) | sort)
for binary in "${shipped[@]}"; do
  sections=$(debug_sections "$binary")
  if [ -n "$sections" ]; then
    echo "$(shown "$binary") carries debug sections:$sections"
    ok=1
  fi
  check_load_flags "$binary" || ok=1
  case $binary in
    "$top"/*)
      debug_file=$work/debug/$(basename "$top")/${binary#"$top"/}.debug
      check_debug_link "$binary" "$debug_file" && check_addresses "$binary" "$debug_file" || ok=1 ;;
  esac
done
[ "$ok" -eq 0 ] &&
  echo "${#shipped[@]} binaries without debug sections, each asking for ASLR and DEP, the DLLs with their relocations; the debug ZIP reads the addresses of those in the ZIP"
exit $ok
