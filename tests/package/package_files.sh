# What the package's checks share, sourced by them: where the unpacked package's top folder
# is, and how a binary's machine is told. Expects $unpacked (the folder the package was
# unpacked into) and $objdump (one that reads both machines).

# The package's top folder, Lumivar-<version>/, in the unpacked folder.
package_top() {
  local tops=("$unpacked"/Lumivar-*/)
  [ -d "${tops[0]}" ] || { echo "no Lumivar-<version>/ folder in $unpacked" >&2; return 1; }
  echo "${tops[0]%/}"
}

# machine_of <path in the package>: the machine its folder is for, as objdump names it.
machine_of() {
  case $1 in
    x86/*) echo i386 ;;
    x64/*) echo x86-64 ;;
    *) return 1 ;;
  esac
}

# expect_format <file> <format>: every object in the file (one in a PE file, one per member
# of an import library) is of that format.
expect_format() {
  local formats
  formats=$("$objdump" -f "$1" | sed -n 's/.*file format //p' | sort -u)
  [ "$formats" = "$2" ] && return 0
  echo "${1#"$unpacked"/Lumivar-*/} is not all $2: $formats"
  return 1
}

# The NuGet package beside the package's top folder.
nuget_package() {
  local packages=("$unpacked"/Lumivar.*.nupkg)
  [ -f "${packages[0]}" ] || { echo "no Lumivar.<version>.nupkg in $unpacked" >&2; return 1; }
  echo "${packages[0]}"
}

# unpack_packed <folder> [<debug ZIP>]: what the package ships packed, unpacked into <folder>
# for reading: its npm package into npm/, the NuGet package into nuget/, and the debug ZIP, if
# given, into debug/.
unpack_packed() {
  local top nuget
  top=$(package_top) && nuget=$(nuget_package) || return 1
  mkdir -p "$1/npm" "$1/nuget"
  tar xzf "$top"/node/lumivar-*.tgz -C "$1/npm"
  (cd "$1/nuget" && cmake -E tar xf "$nuget")
  if [ -n "${2:-}" ]; then
    mkdir -p "$1/debug"
    (cd "$1/debug" && cmake -E tar xf "$2")
  fi
}
