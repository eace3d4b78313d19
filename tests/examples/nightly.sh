#!/usr/bin/env bash
# Runs examples/nightly with the built programs against a temporary board of
# three nodes, on a night when everything works and on one when the archiver
# fails for node 3: which logs are replaced, what the archives and the work
# folder hold, the bulletins, the messages and the exit status.
set -u
shopt -s extglob
source_dir=$1
build=$2
source "$(dirname "$0")/../support/checks.sh"

scratch_folder T
# kesti's own day count (no leap days), for dates that lie exactly N days back.
source "$source_dir/tests/robustness/lib.sh"

mkdir -p "$T/bin"
ln -s "$build/stats/norvane" "$build/bin/kesti" "$build/bin/PKZIP" "$T/bin/"

# One call a day (logon line, minutes line) from DAYS days back to today.
calls_since() {
  local back
  for back in $(seq "$1" -1 0); do
    crlf "$(days_back "$back") (10:00) (1) JOHN DOE (2400) (G) TOWN" "      Minutes Used: 5"
  done
}

# A fresh board: node 1 and node 3 reach 60 days back, so each is cut at its
# line of 31 days back (line 59, 58 lines before it); node 2 holds only the
# last 10 days, nothing to cut. An earlier night's CALLER2.NEW must not
# replace node 2's log.
make_board() {
  rm -rf "$T/c" "$T/work" "$T/before"
  pcb="$T/c/PCB"
  mkdir -p "$pcb/GEN" "$T/work" "$T/before"
  calls_since 60 >"$pcb/CALLER1"
  calls_since 10 >"$pcb/CALLER2"
  calls_since 60 >"$pcb/CALLER3"
  crlf "stale" >"$pcb/CALLER2.NEW"
  crlf 'MAIL,QWK mail' >"$pcb/NVDOORS.LST"
  crlf 10 'C:\PCB\CALLER1' 'C:\PCB\CALLER2' 'C:\PCB\CALLER3' 'C:\PCB\NVDOORS.LST' NEWS \
    'C:\PCB\GEN\BLT5' 'C:\PCB\GEN\BLT5G' 'C:\PCB\GEN\BLT6' 'C:\PCB\GEN\BLT6G' \
    'C:\PCB\GEN\BLT7' 'C:\PCB\GEN\BLT7G' 'C:\PCB\GEN\BLT8' 'C:\PCB\GEN\BLT8G' >"$pcb/NORVANE.CFG"
  cp "$pcb/CALLER1" "$pcb/CALLER2" "$pcb/CALLER3" "$T/before/"
}

# night PATH_FIRST: runs the job as its unit does, with the board's variables
# only; sets rc, and out and err to the files of its output.
night() {
  out="$T/night.out" err="$T/night.err"
  env -i DOSDRIVE_C="$T/c" BBS_WORK="$T/work" PATH="$1:/usr/bin:/bin" \
    "$source_dir/examples/nightly" >"$out" 2>"$err" </dev/null
  rc=$?
}

# cut_as N: node N's log was cut at line 59: the new log is lines 59 to the
# end, its archive holds lines 1 to 59, and its work folder is empty.
cut_as() {
  local log="$pcb/CALLER$1" old="$T/before/CALLER$1"
  cmp -s "$log" <(sed -n '59,$p' "$old") || fail "node $1: the log is not its lines from 59 on"
  unzip -tq "$pcb/CALLER$1.ZIP" >/dev/null 2>&1 || fail "node $1: CALLER$1.ZIP is no sound archive"
  cmp -s <(unzip -p "$pcb/CALLER$1.ZIP" 2>/dev/null) <(sed -n '1,59p' "$old") ||
    fail "node $1: the archive does not hold lines 1 to 59"
  [ -z "$(ls -A "$T/work/CALLER$1")" ] || fail "node $1: left in work: $(ls -A "$T/work/CALLER$1")"
  [ ! -e "$log.NEW" ] || fail "node $1: CALLER$1.NEW is left"
}

# as_before N: node N's log is as it was.
as_before() { cmp -s "$pcb/CALLER$1" "$T/before/CALLER$1" || fail "node $1: the log changed"; }

# The listing counts every call of the three logs as they are after the night.
calls_listed() {
  local listing
  listing=$(tr -d '\r' <"$pcb/GEN/BLT5")
  [[ $listing == *$'\nTotal Calls      '*($'\261')" $1 "$'\n'* ]] ||
    fail "BLT5 does not list $1 calls: $(grep -a 'Total Calls' "$pcb/GEN/BLT5")"
  local name
  for name in BLT5 BLT5G BLT6 BLT6G BLT7 BLT7G; do
    [ -s "$pcb/GEN/$name" ] || fail "no bulletin $name"
  done
}

# A night when everything works: nodes 1 and 3 cut and replaced, node 2 left,
# the stale CALLER2.NEW gone; the bulletins count 32 calls (days 31 to 0) of
# each cut log and node 2's 11.
make_board
night "$T/bin"
[ $rc -eq 0 ] || fail "good night: exit status $rc: $(cat "$err")"
[ ! -s "$err" ] || fail "good night: standard error: $(cat "$err")"
cut_as 1
as_before 2
[ ! -e "$pcb/CALLER2.NEW" ] || fail "good night: the stale CALLER2.NEW is left"
cut_as 3
calls_listed 75
grep -q "Norvane V1.00" "$out" || fail "good night: no norvane screen on standard output"
grep -q "Kesti V1.02" "$out" || fail "good night: no kesti screen on standard output"

# A night when the archiver fails for node 3 (a stand-in that exits 1 for its
# archive and runs the real one for the others): node 1 is cut, node 3's log
# stays, its new log and its archive-part file stay, the bulletins are written and
# the job fails, naming node 3.
make_board
mkdir -p "$T/failing"
cat >"$T/failing/PKZIP" <<EOF
#!/bin/sh
case "\$2" in *CALLER3*) exit 1 ;; esac
exec "$T/bin/PKZIP" "\$@"
EOF
chmod +x "$T/failing/PKZIP"
night "$T/failing:$T/bin"
[ $rc -eq 1 ] || fail "failing night: exit status $rc, not 1"
cut_as 1
as_before 2
as_before 3
cmp -s "$pcb/CALLER3.NEW" <(sed -n '59,$p' "$T/before/CALLER3") ||
  fail "failing night: CALLER3.NEW is not the complete new log"
[ ! -e "$pcb/CALLER3.ZIP" ] || fail "failing night: an archive for node 3"
part=$(cd "$T/work/CALLER3" && ls)
[[ $part =~ ^[0-9]{4}-[0-9]{2}\.[0-9]{2}$ ]] || fail "failing night: node 3's work folder holds '$part'"
cmp -s "$T/work/CALLER3/$part" <(sed -n '1,59p' "$T/before/CALLER3") ||
  fail "failing night: the archive-part file is not lines 1 to 59 of node 3's log"
calls_listed 104
expected_err="kesti: PKZIP ended with exit status 1; the cut part in $T/work/CALLER3/$part is not confirmed archived
nightly: CALLER3: the archiver failed (kesti status 3): the log stays as it was, the cut part is in the archive-part file named above; see man kesti
nightly: archive-part file $T/work/CALLER3/$part is not archived: see man kesti
nightly: failed: CALLER3"
[ "$(cat "$err")" = "$expected_err" ] || fail "failing night: standard error is
$(cat "$err")
not
$expected_err"

# A night whose configuration is missing: the logs are cut, norvane fails and
# the job says so.
make_board
rm "$pcb/NORVANE.CFG"
night "$T/bin"
[ $rc -eq 1 ] || fail "night without configuration: exit status $rc, not 1"
cut_as 1
cut_as 3
grep -q "^nightly: norvane ended with status 2" "$err" || fail "night without configuration: $(cat "$err")"
grep -qx "nightly: failed: norvane" "$err" || fail "night without configuration: $(cat "$err")"
exit $status
