#!/usr/bin/env bash
# Runs the operator commands of README.md (its sh and crontab blocks) against a
# temporary folder, as a fresh machine would: the install, the board's account
# and folders, the board on the example logs where it has none of its own yet,
# and the first two nights from the crontab; and checks the bulletins it shows
# against a run on the example board. The README's own locations are moved
# into the folder: /srv/bbs, /usr/local and /var/www under it, build/programs
# to this build, the package's documents to where cmake --install put the same
# files, the home folder to the temporary folder; the board's account is the
# one running this (useradd makes it in a system of files of its own).
set -u
source_dir=$1
build=$2
source "$(dirname "$0")/../support/checks.sh"

scratch_folder T
readme="$source_dir/README.md"
relocate() {
  sed -e "s|/srv/bbs|$T/srv/bbs|g" -e "s|/usr/local|$T/usr/local|g" -e "s|/var/www|$T/var/www|g" \
    -e "s|build/programs|$build|g" -e "s|/usr/share/doc/norvane|$T/usr/local/share/doc/norvane|g" \
    -e "s|-o bbs -g bbs|-o $(id -u) -g $(id -g)|g"
}
# The lines of every fenced block of the given kind, in order.
blocks() { awk -v kind="$1" '/^```/ { if (inside) { inside = 0 } else if ($0 == "```" kind) { inside = 1 }; next } inside' "$readme"; }

# The board as the emulator's drive holds it before the README's commands:
# node 3 has written its own log, a call a day for the last 60 days, so that
# the first night cuts it whatever the date; nodes 1 and 2 have none yet, and
# the README's board block takes the example board's.
pcb="$T/srv/bbs/c/PCB"
mkdir -p "$pcb"
for back in $(seq 60 -1 0); do
  printf '%s (10:00) (3) JOHN DOE (2400) (G) TOWN\r\n      Minutes Used: 5\r\n' \
    "$(date -d "-$back days" +%m-%d-%y)"
done >"$pcb/CALLER3"

# An empty system's account files, for the README's useradd.
mkdir -p "$T/system/etc"
cp /etc/login.defs "$T/system/etc/"
echo 'root:x:0:0:root:/root:/bin/bash' >"$T/system/etc/passwd"
echo 'root:x:0:' >"$T/system/etc/group"
echo 'root:*:19000:0:99999:7:::' >"$T/system/etc/shadow"
echo 'root:*::' >"$T/system/etc/gshadow"

# The sh blocks, one script, as an operator would paste them.
{
  echo 'set -e'
  # A fresh Debian root has no sudo: the commands must not need it.
  echo 'sudo() { echo "the README runs sudo $*" >&2; return 1; }'
  # The board's account is made in a system of files of its own (as root), or
  # only recorded.
  if [ "$(id -u)" -eq 0 ]; then
    echo "useradd() { '$(PATH=/usr/sbin:/sbin:$PATH command -v useradd)' --prefix '$T/system' \"\$@\"; }"
  else
    echo "useradd() { printf '%s\\n' \"\$*\" >>'$T/useradd.calls'; }"
  fi
  echo "cd '$source_dir'"
  blocks sh | relocate
} >"$T/commands.sh"
grep -q norvane "$T/commands.sh" || fail "README has no sh block running norvane"
env -i HOME="$T" PATH="$T/usr/local/bin:/usr/bin:/bin" bash "$T/commands.sh" >"$T/commands.out" 2>&1 ||
  fail "README commands failed: $(tail -20 "$T/commands.out")"
for p in norvane kesti PKZIP; do
  [ -x "$T/usr/local/bin/$p" ] || fail "the README's install as root put no $p in /usr/local/bin"
  [ -x "$T/.local/bin/$p" ] || fail "the README's install for yourself put no $p in ~/.local/bin"
done
for name in BLT5 BLT5G BLT6 BLT6G BLT7 BLT7G BLT8 BLT8G; do
  [ -s "$pcb/GEN/$name" ] || fail "the README's configuration wrote no $name"
done
grep -qx $'CHESS\r' "$pcb/DOORS.ERR" || fail "DOORS.ERR does not list the unlisted door CHESS"
grep -q "Norvane V1.00" "$T/commands.out" || fail "the README's norvane run showed no screen"
if [ "$(id -u)" -eq 0 ]; then
  # A system account (uid below 1000) with a group of its own, no login shell
  # and the board's folder as its home.
  account=$(grep '^bbs:' "$T/system/etc/passwd")
  [[ $account =~ ^bbs:x:([0-9]+):([0-9]+)::$T/srv/bbs:/usr/sbin/nologin$ ]] &&
    [ "${BASH_REMATCH[1]}" -lt 1000 ] && grep -qx "bbs:x:${BASH_REMATCH[2]}:" "$T/system/etc/group" ||
    fail "the README's account is not a system account with its group: '$account'"
else
  useradd_calls=$(cat "$T/useradd.calls" 2>/dev/null)
  [[ $useradd_calls == *--system*' bbs' ]] || fail "the README makes the board's account with: $useradd_calls"
fi
for n in 1 2; do
  cmp -s "$pcb/CALLER$n" "$source_dir/examples/CALLER$n" || fail "node $n is not the example board's log"
done
for folder in srv/bbs/work srv/bbs/web var/www/bbs; do
  [ -d "$T/$folder" ] && [ "$(stat -c %u "$T/$folder")" = "$(id -u)" ] ||
    fail "the README makes no folder /$folder for the board's account"
done
[ -x "$T/srv/bbs/nightly" ] || fail "the README installs no nightly job"
cp "$pcb/CALLER1" "$pcb/CALLER2" "$pcb/CALLER3" "$T/"

# The crontab entry, as cron runs it: its variables only, through sh; the
# first night here, the second below.
env_vars=()
while IFS= read -r line; do
  case $line in
    '' | '#'*) ;;
    [A-Za-z_]*=*) env_vars+=("$line") ;;
    *) command=$(awk '{ for (i = 6; i <= NF; i++) printf "%s%s", $i, (i < NF ? " " : "") }' <<<"$line") ;;
  esac
done < <(blocks crontab | relocate)
[ -n "${command:-}" ] || fail "README has no crontab entry"
night() {
  env -i HOME="$T" "${env_vars[@]}" /bin/sh -c "$command" ||
    fail "night $1: the cron command failed: $command: $(cat "$T/srv/bbs/work/nightly.last")"
}
night 1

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
web="$T/var/www/bbs/html"
for name in index.html BLT5G.html BLT6G.html BLT7G.html BLT5G.png stats.json; do
  [ -s "$web/$name" ] || fail "the nightly job published no $name"
done
published=$(cat "$web/stats.json" 2>/dev/null)
grep -q '"format": 1,' <<<"$published" || fail "the published stats.json is no norvane JSON: $published"
left=$(find "$T/srv/bbs/work" -name '[0-9][0-9][0-9][0-9]-[0-9][0-9].[0-9][0-9]')
[ -z "$left" ] || fail "archive-part file left in work: $left"

# The second night, the same day: nothing is left to cut, every log and the
# archive stay as the first night left them (the month is archived once), and
# the pages are published again.
mkdir "$T/night1"
cp "$pcb/CALLER1" "$pcb/CALLER2" "$pcb/CALLER3" "$pcb/CALLER3.ZIP" "$T/night1/"
rm -f "$web/index.html"
night 2
for name in CALLER1 CALLER2 CALLER3 CALLER3.ZIP; do
  cmp -s "$pcb/$name" "$T/night1/$name" || fail "night 2 changed $name"
done
[ -s "$web/index.html" ] || fail "night 2 published no index.html"
grep -q "Norvane V1.00" "$T/srv/bbs/work/nightly.last" || fail "night 2: nightly.last holds no norvane screen"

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
