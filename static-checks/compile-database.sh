# Shared by the static checks: what one build's compile database holds. Source it with
# $build (the build folder), $root (the repository's top folder) and, if wanted, $jobs set.

database="$build/compile_commands.json"
[ -f "$database" ] || { echo "no $database: configure the build first"; exit 1; }

# The project's own files the build compiles: not GoogleTest (outside the repository), not
# anything generated in the build folder. CMake writes one `"file": "<path>"` line per entry.
project_files() {
  sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$database" |
    grep "^$root/" | grep -v "^$build/" | sort -u
}

# The build's C++ compiler, from its first C++ entry.
build_compiler() {
  sed -n 's/^ *"command": "\([^ ]*\) .*\.cpp",\{0,1\}$/\1/p' "$database" | head -n 1
}

# The target the build compiles for, as its compiler names it (i686-w64-mingw32, ...).
build_target() {
  "$(build_compiler)" -dumpmachine
}

# How many files are checked at once: the second argument of the check, else every core.
jobs() { echo "${jobs:-$(nproc 2>/dev/null || echo 2)}"; }
