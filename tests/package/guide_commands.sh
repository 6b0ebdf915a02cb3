# What the checks that run the commands of the package's guide (docs/host-guide.md) share,
# sourced by them after package_files.sh, with $unpacked set: the package's top folder ($top),
# a folder of the check's own that goes at its exit ($work), fail (which records a failure in
# $failed and goes on), the guide's blocks, fresh copies of the package, and a run of a
# program built from it as a user runs it; watch also expects $wine_run and $runner
# (run_watched_host.exe).

top=$(package_top)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "$*"; failed=1; }

# guide_block <name>: the lines of the guide's block of that name, the fenced block after a
# line "<!-- package test: NAME -->".
guide_block() { marked_block "$top/docs/host-guide.md" "$1"; }

# package_copy <name>: a fresh copy of the package, as its own folder name, in a folder of
# its own, $work/<name>; says where the copy's top folder is.
package_copy() {
  local folder=$work/$1
  mkdir -p "$folder"
  cp -a "$top" "$folder/"
  echo "$folder/$(basename "$top")"
}

# own_folder <name>: a user's folder of their own, $work/<name>/fade_channel, holding a copy of
# the C example, beside a fresh copy of the package; says where the folder is.
own_folder() {
  local folder
  folder=$(dirname "$(package_copy "$1")")/fade_channel
  mkdir -p "$folder"
  cp "$top/examples/c/fade_channel.c" "$folder/"
  echo "$folder"
}

# expect_package_untouched <copy of the package's top folder> <what ran>: the copy holds what
# the unpacked package holds, no more and no other: the guide's steps left it alone.
expect_package_untouched() {
  local changed
  changed=$(diff -rq "$top" "$1" | sed "s|$top|the package|; s|$1|its copy|" || true)
  [ -z "$changed" ] || { fail "$2 changed the package's own folder:"; echo "$changed"; }
}

# watch <folder> <name> <program> [<argument>...]: runs the program there as a user does, its
# boxes answered, and expects it to end on channel 1 at full and channel 2 off.
watch() {
  local folder=$1 name=$2; shift 2
  local said
  said=$(cd "$folder" && "$wine_run" "$runner" . "$(winepath -w "$work/$name.output")" "$@") ||
    { fail "$name did not run as the guide says:"; echo "$said"; return; }
  grep -qx 'last frame before the close: channels 1 and 2 at 255 and 0' <<<"$said" ||
    { fail "$name did not end on its last levels:"; echo "$said"; return; }
  echo "$name: ran, its boxes answered, and ended on its last levels"
}

# run_cmd_lines <folder> <block>: each line of the guide's block run by Wine's cmd there, as
# a user types it in the Windows command prompt.
run_cmd_lines() {
  local folder=$1 line
  while read -r line; do
    (cd "$folder" && "$wine_run" cmd /c "$line" >/dev/null) || fail "cmd: $line failed"
  done < <(guide_block "$2")
}
