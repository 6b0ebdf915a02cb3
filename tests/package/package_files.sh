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
