# What the package's checks share, sourced by them: where the unpacked package's top folder
# is, how a binary's machine is told, and how a command is read from a document. Expects $unpacked (the folder the package was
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

# expect_format <file> <format>...: every object in the file (one in a PE file, one per
# member of an import library) is of one of those formats, and each format has one.
expect_format() {
  local file=$1 formats wanted; shift
  formats=$("$objdump" -f "$file" | sed -n 's/.*file format //p' | sort -u | tr '\n' ' ')
  wanted=$(printf '%s\n' "$@" | sort -u | tr '\n' ' ')
  [ "$formats" = "$wanted" ] && return 0
  echo "${file#"$unpacked"/Lumivar-*/} is not all $*: $formats"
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

# marked_block <document> <name>: the lines of the document's fenced block that follows the
# line "<!-- package test: NAME -->", for a check to run or compare.
marked_block() {
  local block
  block=$(awk -v marker="<!-- package test: $2 -->" '
    $0 == marker { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```/ { exit }
    found == 2 { print }' "$1")
  [ -n "$block" ] || { echo "$(basename "$1") has no block \"$2\"" >&2; return 1; }
  echo "$block"
}
