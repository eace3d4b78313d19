# What the shell checks share. `fail` tells a broken promise and lets the check
# go on; `scratch_folder NAME` makes a temporary folder, removed when the check
# exits, and sets NAME to its path. A check ends with `exit $status`. Set
# check_name before sourcing this to have it lead every failure line.
status=0
fail() {
  echo "${check_name:+$check_name: }$*"
  status=1
}
_scratch_folders=()
scratch_folder() {
  local dir
  dir=$(mktemp -d) || {
    echo "mktemp failed" >&2
    exit 1
  }
  _scratch_folders+=("$dir")
  trap 'rm -rf "${_scratch_folders[@]}"' EXIT
  printf -v "$1" '%s' "$dir"
}
