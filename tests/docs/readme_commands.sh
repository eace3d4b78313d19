#!/usr/bin/env bash
# Runs the operator commands of README.md (its sh and crontab blocks) against a
# temporary folder, and checks the bulletins it shows against a run on the
# example board. The README's own locations are moved into the folder:
# /srv/bbs, /usr/local and /var/www under it, build/default and build/release
# to this build, the package's documents to where cmake --install put the same
# files, the home folder to the temporary folder.
set -u
source_dir=$1
build=$2
source "$(dirname "$0")/../support/checks.sh"

scratch_folder T
readme="$source_dir/README.md"
relocate() {
  sed -e "s|/srv/bbs|$T/srv/bbs|g" -e "s|/usr/local|$T/usr/local|g" -e "s|/var/www|$T/var/www|g" \
    -e "s|build/default|$build|g" -e "s|build/release|$build|g" \
    -e "s|/usr/share/doc/norvane|$T/usr/local/share/doc/norvane|g"
}
# The lines of every fenced block of the given kind, in order.
blocks() { awk -v kind="$1" '/^```/ { if (inside) { inside = 0 } else if ($0 == "```" kind) { inside = 1 }; next } inside' "$readme"; }

# The board as the emulator's drive holds it: nodes 1 and 2 from the example
# board, node 3 with a call a day for the last 60 days, so that tonight's run
# cuts it whatever the date.
pcb="$T/srv/bbs/c/PCB"
mkdir -p "$pcb"
cp "$source_dir/examples/CALLER1" "$source_dir/examples/CALLER2" "$pcb/"
for back in $(seq 60 -1 0); do
  printf '%s (10:00) (3) JOHN DOE (2400) (G) TOWN\r\n      Minutes Used: 5\r\n' \
    "$(date -d "-$back days" +%m-%d-%y)"
done >"$pcb/CALLER3"
cp "$pcb/CALLER1" "$pcb/CALLER2" "$pcb/CALLER3" "$T/"

# The sh blocks, one script, as an operator would paste them.
{
  echo 'set -e'
  echo 'sudo() { "$@"; }'
  echo "cd '$source_dir'"
  blocks sh | relocate
} >"$T/commands.sh"
grep -q norvane "$T/commands.sh" || fail "README has no sh block running norvane"
env -i HOME="$T" PATH="$T/usr/local/bin:/usr/bin:/bin" bash "$T/commands.sh" >"$T/commands.out" 2>&1 ||
  fail "README commands failed: $(tail -20 "$T/commands.out")"
for p in norvane kesti PKZIP; do
  [ -x "$T/usr/local/bin/$p" ] || fail "the README's install with sudo put no $p in /usr/local/bin"
  [ -x "$T/.local/bin/$p" ] || fail "the README's install without sudo put no $p in ~/.local/bin"
done
for name in BLT5 BLT5G BLT6 BLT6G BLT7 BLT7G BLT8 BLT8G; do
  [ -s "$pcb/GEN/$name" ] || fail "the README's configuration wrote no $name"
done
grep -qx $'CHESS\r' "$pcb/DOORS.ERR" || fail "DOORS.ERR does not list the unlisted door CHESS"
grep -q "Norvane V1.00" "$T/commands.out" || fail "the README's norvane run showed no screen"

# The crontab entry, run as cron runs it: its variables only, through sh.
env_vars=()
while IFS= read -r line; do
  case $line in
    '' | '#'*) ;;
    [A-Za-z_]*=*) env_vars+=("$line") ;;
    *)
      command=$(awk '{ for (i = 6; i <= NF; i++) printf "%s%s", $i, (i < NF ? " " : "") }' <<<"$line")
      env -i HOME="$T" "${env_vars[@]}" /bin/sh -c "$command" || fail "cron command failed: $command"
      ;;
  esac
done < <(blocks crontab | relocate)
[ -n "${command:-}" ] || fail "README has no crontab entry"

# After the night every log is either as it was or was cut: the archive's part
# and the new log together are the old log, the cut line in both. Node 3's
# log, a call a day for 60 days, must have been cut.
for n in 1 2 3; do
  if [ ! -e "$pcb/CALLER$n.ZIP" ]; then
    [ $n -ne 3 ] || fail "node 3's log was not cut"
    cmp -s "$pcb/CALLER$n" "$T/CALLER$n" || fail "node $n's log changed without a cut"
  elif unzip -tq "$pcb/CALLER$n.ZIP" >/dev/null 2>&1; then
    unzip -p "$pcb/CALLER$n.ZIP" >"$T/archived"
    { sed '$d' "$T/archived"; cat "$pcb/CALLER$n"; } | cmp -s - "$T/CALLER$n" ||
      fail "archived part and new log of node $n are not the old log"
    [ "$(tail -n1 "$T/archived")" = "$(head -n1 "$pcb/CALLER$n")" ] ||
      fail "the new log of node $n does not begin with the cut line"
    [ "$(wc -l <"$pcb/CALLER$n")" -lt "$(wc -l <"$T/CALLER$n")" ] || fail "node $n's log was not shortened"
  else
    fail "CALLER$n.ZIP is not a valid archive"
  fi
done
grep -q "Norvane V1.00" "$T/srv/bbs/work/nightly.last" || fail "nightly.last holds no norvane screen"
# The night's pages, pictures and counts reached the web server's folder.
web="$T/var/www/html/bbs"
for name in index.html BLT5G.html BLT6G.html BLT7G.html BLT5G.png stats.json; do
  [ -s "$web/$name" ] || fail "the nightly job published no $name"
done
published=$(cat "$web/stats.json" 2>/dev/null)
grep -q '"format": 1,' <<<"$published" || fail "the published stats.json is no norvane JSON: $published"
left=$(find "$T/srv/bbs/work" -name '[0-9][0-9][0-9][0-9]-[0-9][0-9].[0-9][0-9]')
[ -z "$left" ] || fail "archive-part file left in work: $left"

# The bulletins shown for the example board are those a run on it writes,
# form feed left out, byte 177 shown as the block glyph, apart from the date
# of the run.
board="$T/example-board"
mkdir "$board"
cp "$source_dir/examples/CALLER1" "$source_dir/examples/CALLER2" "$source_dir/examples/CALLER3" \
  "$source_dir/examples/DOORS.LST" "$board/"
cp "$source_dir/examples/norvane.cfg" "$board/NORVANE.CFG"
(cd "$board" && "$T/usr/local/bin/norvane" NORVANE.CFG >/dev/null) || fail "example board run failed"
shown=0
for name in $(sed -n 's/^<!-- example-board: \([A-Z]*\) -->$/\1/p' "$readme"); do
  shown=$((shown + 1))
  awk -v marker="<!-- example-board: $name -->" '
    $0 == marker { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside' "$readme" | sed 's/ *$//' >"$T/shown"
  run_date=$(sed -n '1s/.* TO //p' "$T/shown")
  tr -d '\f\r' <"$board/$name" | iconv -f CP437 -t UTF-8 | sed 's/ *$//' |
    sed "1s/ TO .*/ TO $run_date/" >"$T/written"
  diff "$T/shown" "$T/written" >"$T/diff" || fail "README's $name differs from the example run: $(cat "$T/diff")"
done
[ $shown -ge 2 ] || fail "README shows $shown bulletins of the example board"
exit $status
