#!/usr/bin/env bash
# Runs examples/nightly with the built programs against a temporary board of
# three nodes, as its systemd unit runs it: the unit's environment, umask and
# folders (moved into a temporary folder) and, where a mount namespace can be
# had, a system that is read-only but for the unit's ReadWritePaths=. Nights
# when everything works, when the archiver or kesti fails for a node, when a
# cut leaves no new log, when a program hangs, when another job holds the lock,
# with dotted and lower-case log names, owners and modes, a hostile link in
# the publish folder, a folder the job may not make, and with the call
# bulletins (BBS_LISTS) and a bad settings file for them.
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
cp "$source_dir/examples/nightly" "$T/nightly"

# --- the unit's settings, its folders moved under $T -------------------------
unit=$(sed -e "s|/srv/bbs|$T/srv/bbs|g" -e "s|/var/www|$T/var/www|g" \
  "$source_dir/examples/systemd/bbs-nightly.service")
unit_env=()
while IFS= read -r line; do
  case $line in
    Environment=PATH=*) unit_path=${line#Environment=PATH=} ;;
    Environment=*) unit_env+=("${line#Environment=}") ;;
  esac
done <<<"$unit"
unit_umask=$(sed -n 's/^UMask=//p' <<<"$unit")
read -ra writable <<<"$(sed -n 's/^ReadWritePaths=//p' <<<"$unit")"
[ -n "${unit_path:-}" ] && [ -n "$unit_umask" ] && [ ${#writable[@]} -gt 0 ] ||
  fail "the unit sets no PATH=, UMask= or ReadWritePaths="
# The unit's variables as the job sees them.
for setting in "${unit_env[@]}"; do
  printf -v "unit_${setting%%=*}" '%s' "${setting#*=}"
done
pcb="$unit_DOSDRIVE_C/PCB"
work=$unit_BBS_WORK
web=$unit_BBS_WEB
publish=$unit_BBS_PUBLISH

# How the job is run read-only but for the unit's folders: a mount namespace
# (as root, or as a user allowed one of its own), each writable folder bound
# onto itself and then every other mount remounted read-only.
namespace=()
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  namespace=(unshare -m)
elif unshare -r -m true 2>/dev/null; then
  namespace=(unshare -r -m)
else
  echo "nightly.sh: no mount namespace here: the job runs without the unit's read-only view"
fi
cat >"$T/confined" <<'EOF'
#!/bin/sh
# confined "WRITABLE FOLDERS" COMMAND...: runs COMMAND with the file system
# read-only but for the folders given.
# A folder given as -DIR may be missing, as in ReadWritePaths=.
mount --make-rprivate / || exit 90
bound=" "
for dir in $1; do
  dir=${dir#-}
  [ -d "$dir" ] || continue
  mount --bind "$dir" "$dir" || exit 90
  bound="$bound$dir "
done
for target in $(findmnt -rn -o TARGET | sort -u); do
  case $bound in *" $target "*) continue ;; esac
  mount -o remount,bind,ro "$target" 2>/dev/null
done
shift
exec "$@"
EOF
chmod +x "$T/confined"

# One call a day (logon line, minutes line) from DAYS days back to today.
calls_since() {
  local back
  for back in $(seq "$1" -1 0); do
    crlf "$(days_back "$back") (10:00) (1) JOHN DOE (2400) (G) TOWN" "      Minutes Used: 5"
  done
}

# A fresh board in the unit's folders: node 1 and node 3 reach 60 days back,
# so each is cut at its line of 31 days back (line 59, 58 lines before it);
# node 2 holds only the last 10 days, nothing to cut. An earlier night's
# CALLER2.NEW must not replace node 2's log. The unit's folders exist, as
# the operator makes them; the work folder's folder for each log does not.
make_board() {
  rm -rf "$T/srv" "$T/var" "$T/before"
  mkdir -p "$pcb/GEN" "$T/before" "$work" "$web" "$(dirname "$publish")"
  calls_since 60 >"$pcb/CALLER1"
  calls_since 10 >"$pcb/CALLER2"
  calls_since 60 >"$pcb/CALLER3"
  crlf "stale" >"$pcb/CALLER2.NEW"
  crlf 'MAIL,QWK mail' >"$pcb/NVDOORS.LST"
  write_config CALLER1 CALLER2 CALLER3
  cp "$pcb/CALLER1" "$pcb/CALLER2" "$pcb/CALLER3" "$T/before/"
}
# write_config LOG1 LOG2 LOG3: norvane's configuration over those logs.
write_config() {
  crlf 10 "C:\\PCB\\$1" "C:\\PCB\\$2" "C:\\PCB\\$3" 'C:\PCB\NVDOORS.LST' NEWS \
    'C:\PCB\GEN\BLT5' 'C:\PCB\GEN\BLT5G' 'C:\PCB\GEN\BLT6' 'C:\PCB\GEN\BLT6G' \
    'C:\PCB\GEN\BLT7' 'C:\PCB\GEN\BLT7G' 'C:\PCB\GEN\BLT8' 'C:\PCB\GEN\BLT8G' >"$pcb/NORVANE.CFG"
}

# night PATH_FIRST [VAR=VALUE...]: runs the job as its unit does, with the
# unit's variables (and those given) only, its umask, read-only but for its
# folders; sets rc, and out and err to the files of its output.
night() {
  local first=$1
  shift
  out="$T/night.out" err="$T/night.err"
  (
    umask "$unit_umask"
    env -i "${unit_env[@]}" PATH="$first:$unit_path" "$@" \
      ${namespace[@]+"${namespace[@]}" "$T/confined" "${writable[*]}"} \
      "$T/nightly" >"$out" 2>"$err" </dev/null
  )
  rc=$?
}

# cut_as N [NAME ZIP WORK]: node N's log (NAME, CALLERN by default) was cut at
# line 59: the log is lines 59 to the end, its archive (ZIP) holds lines 1 to
# 59, its folder in work (WORK, as NAME by default) is empty and no new log is
# left.
cut_as() {
  local name=${2:-CALLER$1} zip=${3:-CALLER$1.ZIP} in_work=${4:-${2:-CALLER$1}}
  local log="$pcb/$name" old="$T/before/CALLER$1"
  cmp -s "$log" <(sed -n '59,$p' "$old") || fail "node $1: $name is not its lines from 59 on"
  unzip -tq "$pcb/$zip" >/dev/null 2>&1 || fail "node $1: $zip is no sound archive"
  cmp -s <(unzip -p "$pcb/$zip" 2>/dev/null) <(sed -n '1,59p' "$old") ||
    fail "node $1: $zip does not hold lines 1 to 59"
  [ -d "$work/$in_work" ] && [ -z "$(ls -A "$work/$in_work")" ] ||
    fail "node $1: work folder $in_work missing or not empty: $(ls -A "$work/$in_work")"
  local left
  left=$(cd "$pcb" && ls -d -- "${name%%.*}".[Nn][Ee][Ww] 2>/dev/null)
  [ -z "$left" ] || fail "node $1: new log left: $left"
}

# as_before N [NAME]: node N's log is as it was.
as_before() { cmp -s "$pcb/${2:-CALLER$1}" "$T/before/CALLER$1" || fail "node $1: the log changed"; }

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

# standard_error EXPECTED: the job's standard error is exactly that.
standard_error() {
  [ "$(cat "$err")" = "$1" ] || fail "standard error is
$(cat "$err")
not
$1"
}

# stand_in NAME SCRIPT: a folder holding a stand-in for program NAME that runs
# SCRIPT (sh, with the real program as $real), for the night's PATH.
stand_in() {
  rm -rf "$T/stand-in"
  mkdir -p "$T/stand-in"
  printf '#!/bin/sh\nreal=%s/%s\n%s\n' "$T/bin" "$1" "$2" >"$T/stand-in/$1"
  chmod +x "$T/stand-in/$1"
}

# --- A night when everything works: nodes 1 and 3 cut and replaced, node 2
# left, the stale CALLER2.NEW gone; the bulletins count 32 calls (days 31 to
# 0) of each cut log and node 2's 11. The work, web and publish folders are
# made; the published pages are the web folder's, readable by every account.
make_board
chmod 600 "$pcb/CALLER1"
chmod 640 "$pcb/CALLER3"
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
[ "$(stat -c %a "$pcb/CALLER1")" = 600 ] || fail "good night: CALLER1 is $(stat -c %a "$pcb/CALLER1"), not 600"
[ "$(stat -c %a "$pcb/CALLER3")" = 640 ] || fail "good night: CALLER3 is $(stat -c %a "$pcb/CALLER3"), not 640"
for name in index.html BLT5G.html BLT5G.png stats.json; do
  [ -f "$publish/$name" ] && cmp -s "$publish/$name" "$web/$name" ||
    fail "good night: $name is not published as written"
  [ "$(stat -c %a "$publish/$name" 2>/dev/null)" = 644 ] || fail "good night: published $name is not 644"
done
[ "$(stat -c %a "$publish")" = 755 ] || fail "good night: the publish folder is not 755"
beside=$(ls -A "$(dirname "$publish")")
[ "$beside" = "$(basename "$publish")" ] || fail "good night: beside the publish folder: $beside"

# --- A night with the call bulletins (BBS_LISTS): norvane takes the settings
# file of PCBoard's folder and writes the top callers and the last callers
# over the logs as they are after the cut: JOHN DOE's 75 calls of 5 minutes,
# and the last three calls: each log's call of today at 10:00 (node 1 as its
# logon line says, "(1)"), none closed by a logoff line. Their ANSI copies
# are published as the other bulletins are.
make_board
crlf '; the call bulletins of the nightly test' 'EXCLUDE = SYSOP' \
  'TOP_CALLERS_PLAIN = C:\PCB\GEN\TOPCALL' 'TOP_CALLERS_ANSI = C:\PCB\GEN\TOPCALLG' \
  'LAST_CALLERS_PLAIN = C:\PCB\GEN\LASTCALL' 'LAST_CALLERS_ANSI = C:\PCB\GEN\LASTCALG' \
  'LAST_CALLERS_COUNT = 3' >"$pcb/LISTS.CFG"
night "$T/bin" BBS_LISTS=LISTS.CFG
[ $rc -eq 0 ] || fail "night with the call lists: exit status $rc: $(cat "$err")"
[ ! -s "$err" ] || fail "night with the call lists: standard error: $(cat "$err")"
cut_as 1
cut_as 3
calls_listed 75
top=$(tr -d '\r' <"$pcb/GEN/TOPCALL" 2>/dev/null)
[[ $top == *$'\n'*( )'1.'+( )'JOHN DOE'+( )'75'+( )'375'$'\n'* ]] ||
  fail "night with the call lists: TOPCALL does not rank JOHN DOE with 75 calls, 375 minutes: $top"
last=$(tr -d '\r' <"$pcb/GEN/LASTCALL" 2>/dev/null)
today=$(days_back 0)
row() { printf ' %s 10:00 +1 JOHN DOE +2400 +TOWN +------A' "$today"; }
rows=$(grep -E "^ $today 10:00 " <<<"$last")
[[ $rows =~ ^$(row)$'\n'$(row)$'\n'$(row)$ ]] ||
  fail "night with the call lists: LASTCALL's calls are not the three logs' calls of today: $last"
for name in TOPCALLG.html TOPCALLG.png LASTCALG.html LASTCALG.png; do
  [ -f "$publish/$name" ] && cmp -s "$publish/$name" "$web/$name" ||
    fail "night with the call lists: $name is not published as written"
  [ "$(stat -c %a "$publish/$name" 2>/dev/null)" = 644 ] ||
    fail "night with the call lists: published $name is not 644"
done
json=$(cat "$publish/stats.json" 2>/dev/null)
[[ $json == *'"call_lists"'* ]] || fail "night with the call lists: the published counts hold no call_lists"

# --- A bad settings file fails the night with norvane's own message: no
# bulletin is written, the cuts stand.
make_board
crlf 'TOP_CALLERS_PLAIN = C:\PCB\GEN\TOPCALL' >"$pcb/LISTS.CFG"
night "$T/bin" BBS_LISTS=LISTS.CFG
[ $rc -eq 1 ] || fail "night with a bad lists file: exit status $rc, not 1"
cut_as 1
cut_as 3
[ ! -e "$pcb/GEN/BLT5" ] && [ ! -e "$pcb/GEN/TOPCALL" ] ||
  fail "night with a bad lists file: a bulletin was written"
errors=$(cat "$err")
[[ $errors == *'norvane: --lists LISTS.CFG, line 1: TOP_CALLERS_PLAIN without TOP_CALLERS_ANSI'* &&
  $errors == *'nightly: norvane ended with status 2'* ]] ||
  fail "night with a bad lists file: standard error is $errors"

# --- Owners: as root, a log of another account comes back that account's.
if [ "$(id -u)" -eq 0 ]; then
  make_board
  chown 4321:4322 "$pcb/CALLER1"
  night "$T/bin"
  [ $rc -eq 0 ] || fail "night with a log of uid 4321: exit status $rc: $(cat "$err")"
  cut_as 1
  [ "$(stat -c %u:%g "$pcb/CALLER1")" = 4321:4322 ] ||
    fail "night with a log of uid 4321: the new log is $(stat -c %u:%g "$pcb/CALLER1")'s"
fi

# --- Dotted and lower-case names, as kesti takes its argument in capitals:
# Caller.Log opens CALLER.LOG and gives CALLER.new and CALLER.ZIP; caller3
# opens CALLER3 and gives CALLER3.NEW and CALLER3.ZIP; each new log replaces
# the log it was cut from.
make_board
mv "$pcb/CALLER1" "$pcb/CALLER.LOG"
write_config CALLER.LOG CALLER2 CALLER3
night "$T/bin" BBS_LOGS="Caller.Log CALLER2 caller3"
[ $rc -eq 0 ] || fail "night with dotted and lower-case names: exit status $rc: $(cat "$err")"
cut_as 1 CALLER.LOG CALLER.ZIP Caller.Log
as_before 2
cut_as 3 CALLER3 CALLER3.ZIP caller3
left=$(cd "$pcb" && ls)
[ "$left" = "$(printf '%s\n' CALLER.LOG CALLER.ZIP CALLER2 CALLER3 CALLER3.ZIP GEN NORVANE.CFG NVDOORS.LST DOORS.ERR | sort)" ] ||
  fail "night with dotted and lower-case names: PCBoard's folder holds $left"

# --- A night when the archiver fails for node 3 (a stand-in that exits 1 for
# its archive and runs the real one for the others): node 1 is cut, node 3's
# log stays, its new log and its archive-part file stay, the bulletins are
# written and the job fails, naming node 3.
make_board
stand_in PKZIP 'case "$2" in *CALLER3*) exit 1 ;; esac
exec "$real" "$@"'
night "$T/stand-in:$T/bin"
[ $rc -eq 1 ] || fail "failing night: exit status $rc, not 1"
cut_as 1
as_before 2
as_before 3
cmp -s "$pcb/CALLER3.NEW" <(sed -n '59,$p' "$T/before/CALLER3") ||
  fail "failing night: CALLER3.NEW is not the complete new log"
[ ! -e "$pcb/CALLER3.ZIP" ] || fail "failing night: an archive for node 3"
part=$(cd "$work/CALLER3" && ls)
[[ $part =~ ^[0-9]{4}-[0-9]{2}\.[0-9]{2}$ ]] || fail "failing night: node 3's work folder holds '$part'"
cmp -s "$work/CALLER3/$part" <(sed -n '1,59p' "$T/before/CALLER3") ||
  fail "failing night: the archive-part file is not lines 1 to 59 of node 3's log"
calls_listed 104
standard_error "kesti: PKZIP ended with exit status 1; the cut part in $work/CALLER3/$part is not confirmed archived
nightly: CALLER3: the archiver failed (kesti status 3): the log stays as it was, the cut part is in the archive-part file named above; see man kesti
nightly: archive-part file $work/CALLER3/$part is not archived: see man kesti
nightly: failed: CALLER3"

# --- kesti ending with a status the job does not know as success (4: it did
# nothing) for node 1, and a cut of node 3 whose new log is gone before the
# job looks: both logs stay as they were, the job fails naming both.
make_board
stand_in kesti 'case "$1" in
  *CALLER1) echo "kesti: did nothing" >&2; exit 4 ;;
  *CALLER3) "$real" "$@"; s=$?; rm -f "$DOSDRIVE_C/PCB/CALLER3.NEW"; exit $s ;;
esac
exec "$real" "$@"'
night "$T/stand-in:$T/bin"
[ $rc -eq 1 ] || fail "night of kesti status 4 and a lost new log: exit status $rc, not 1"
as_before 1
as_before 3
[ -s "$pcb/CALLER3.ZIP" ] || fail "night of a lost new log: node 3 was not cut"
standard_error "kesti: did nothing
nightly: CALLER1: kesti did nothing (status 4): another kesti holds the log, or an archive-part file is in the way (named above); see man kesti
nightly: CALLER3: cut into $pcb/CALLER3.ZIP, but there is no new log $pcb/CALLER3.NEW: the log stays as it was, and holds the archived part too
nightly: failed: CALLER1 CALLER3"

# --- A kesti that hangs is stopped after BBS_STEP_TIMEOUT seconds: its log
# stays, the others are cut, the job fails naming it.
make_board
stand_in kesti 'case "$1" in *CALLER1) exec sleep 60 ;; esac
exec "$real" "$@"'
started=$(date +%s)
night "$T/stand-in:$T/bin" BBS_STEP_TIMEOUT=2
took=$(($(date +%s) - started))
[ $rc -eq 1 ] || fail "night of a hanging kesti: exit status $rc, not 1"
[ $took -lt 30 ] || fail "night of a hanging kesti: took $took seconds"
as_before 1
cut_as 3
grep -qx "nightly: CALLER1: kesti did not end within 2 seconds and was stopped: the log stays as it was; see man kesti" "$err" ||
  fail "night of a hanging kesti: $(cat "$err")"

# --- A second job while one holds the lock says so and touches nothing.
make_board
mkdir -p "$work"
flock "$work/nightly.lock" sleep 60 &
holder=$!
for _ in $(seq 50); do
  flock -n "$work/nightly.lock" true || break
  sleep 0.1
done
before=$(cd "$T/srv" && find . -printf '%p %s %T@\n' | sort)
night "$T/bin"
after=$(cd "$T/srv" && find . -printf '%p %s %T@\n' | sort)
kill "$holder"
wait "$holder" 2>/dev/null
[ $rc -eq 2 ] || fail "second job: exit status $rc, not 2"
standard_error "nightly: another nightly job holds $work/nightly.lock: this one did nothing"
[ "$before" = "$after" ] || fail "second job: the board changed: $(diff <(echo "$before") <(echo "$after"))"

# --- A link left in the publish folder to a board file leads nowhere: the
# board file stays, the published set is the web folder's plain files.
make_board
cp "$pcb/NORVANE.CFG" "$T/before/NORVANE.CFG"
mkdir -p "$publish"
ln -s "$pcb/NORVANE.CFG" "$publish/index.html"
ln -s "$pcb" "$publish/GEN"
night "$T/bin"
[ $rc -eq 0 ] || fail "night with links in the publish folder: exit status $rc: $(cat "$err")"
cmp -s "$pcb/NORVANE.CFG" "$T/before/NORVANE.CFG" || fail "the link in the publish folder was written through"
[ -f "$publish/index.html" ] && [ ! -L "$publish/index.html" ] && cmp -s "$publish/index.html" "$web/index.html" ||
  fail "index.html is not published as written"
[ ! -e "$publish/GEN" ] || fail "the link GEN is still in the published set"

# --- The job makes the folders it writes where it may: a web folder not there
# yet inside the work folder.
make_board
night "$T/bin" BBS_WEB="$work/pages"
[ $rc -eq 0 ] || fail "night with a new web folder: exit status $rc: $(cat "$err")"
[ -s "$work/pages/index.html" ] && [ -s "$publish/index.html" ] ||
  fail "night with a new web folder: no pages made or published"

# --- A web folder outside the unit's writable folders (seen only where the
# read-only view can be had): the job names it and for whom, and does nothing.
if [ ${#namespace[@]} -gt 0 ]; then
  make_board
  night "$T/bin" BBS_WEB="$T/var/elsewhere"
  [ $rc -eq 2 ] || fail "night with an unwritable web folder: exit status $rc, not 2"
  who=$("${namespace[@]}" sh -c 'id -un 2>/dev/null || id -u')
  group=$("${namespace[@]}" sh -c 'id -gn 2>/dev/null || id -g')
  standard_error "nightly: no web folder $T/var/elsewhere, and $who cannot make it: as root: install -d -o $who -g $group $T/var/elsewhere"
  as_before 1
  as_before 3
fi

# --- A night whose configuration is missing: the logs are cut, norvane fails
# and the job says so.
make_board
rm "$pcb/NORVANE.CFG"
night "$T/bin"
[ $rc -eq 1 ] || fail "night without configuration: exit status $rc, not 1"
cut_as 1
cut_as 3
grep -q "^nightly: norvane ended with status 2" "$err" || fail "night without configuration: $(cat "$err")"
grep -qx "nightly: failed: norvane" "$err" || fail "night without configuration: $(cat "$err")"
exit $status
