#!/usr/bin/env bash
# The board's drive as Debian's DOSBox sees it while norvane and kesti work on
# it from the host. One DOSBox session, headless (SDL's dummy drivers), with a
# folder mounted as C:, and the host taking turns with it: a file in C:\SYNC
# (an 8.3 name) that one side deletes tells the other to go on.
#
#   1. DOS appends two calls to C:\PCB\CALLER1 with ECHO ... >>.
#   2. The host runs norvane, whose listing counts them, rewriting bulletins
#      DOS knew by name; DOS copies each at once, and the copies are the
#      host's bytes.
#   3. The host runs kesti: DOS does not see the new log and the archive, new
#      names, until RESCAN; then it copies both, and the copies are the host's.
#   4. The host moves the new log over CALLER1, as the nightly job does; DOS
#      copies CALLER1 at once, and the copy is the new log.
#
# Skipped (exit status 77) where dosbox is not installed, unless
# NORVANE_REQUIRE_DOSBOX is set.
set -u
source_dir=$1
build=$2
source "$(dirname "$0")/../support/checks.sh"
# kesti's own day count (no leap days) and CR LF lines.
source "$source_dir/tests/robustness/lib.sh"

dosbox=${DOSBOX:-$(command -v dosbox)}
if [ -z "$dosbox" ]; then
  if [ -n "${NORVANE_REQUIRE_DOSBOX:-}" ]; then
    echo "dosbox is required and not installed (tools/install-deps --test installs it)"
    exit 1
  fi
  echo "dosbox is not installed: the drive was not checked in DOSBox"
  exit 77
fi

scratch_folder T
c="$T/c"
pcb="$c/PCB"
mkdir -p "$pcb/GEN" "$c/SYNC" "$c/COPY" "$T/work" "$T/bin"
ln -s "$build/stats/norvane" "$build/bin/kesti" "$build/bin/PKZIP" "$T/bin/"
export DOSDRIVE_C=$c PATH="$T/bin:$PATH"

# Node 1's log: a call a day from 60 days back to today, so that kesti cuts
# it at its line of 31 days back (line 59); nodes 2 and 3 are not read.
for back in $(seq 60 -1 0); do
  crlf "$(days_back "$back") (10:00) (1) JOHN DOE (2400) (G) TOWN" "      Minutes Used: 5"
done >"$pcb/CALLER1"
crlf 'MAIL,QWK mail' >"$pcb/NVDOORS.LST"
crlf 10 'C:\PCB\CALLER1' NONE NONE 'C:\PCB\NVDOORS.LST' NEWS \
  'C:\PCB\GEN\BLT5' 'C:\PCB\GEN\BLT5G' 'C:\PCB\GEN\BLT6' 'C:\PCB\GEN\BLT6G' \
  'C:\PCB\GEN\BLT7' 'C:\PCB\GEN\BLT7G' 'C:\PCB\GEN\BLT8' 'C:\PCB\GEN\BLT8G' >"$pcb/NORVANE.CFG"
bulletins=(BLT5 BLT5G BLT6 BLT6G BLT7 BLT7G)
# Last night's bulletins: names DOS knows from the start.
(cd "$pcb" && norvane NORVANE.CFG >/dev/null) || fail "norvane before the session failed"
cp "$pcb/CALLER1" "$T/CALLER1.before"
for turn in ADDED BULLS COPIED CUT SCANNED MOVED; do : >"$c/SYNC/$turn"; done

today=$(days_back 0)
{
  crlf '@ECHO OFF'
  # 1. Two calls, each a logon line and a minutes line.
  crlf "ECHO $today (21:05) (1) ANN SMITH (9600) (G) PORT>>C:\\PCB\\CALLER1"
  crlf 'ECHO       Minutes Used: 12>>C:\PCB\CALLER1'
  crlf "ECHO $today (22:10) (1) BOB JONES (2400) (G) HILL>>C:\\PCB\\CALLER1"
  crlf 'ECHO       Minutes Used: 3>>C:\PCB\CALLER1'
  crlf 'DEL C:\SYNC\ADDED'
  # 2. The bulletins as norvane rewrote them.
  crlf ':BULL' 'IF EXIST C:\SYNC\BULLS GOTO BULL'
  for name in "${bulletins[@]}"; do crlf "COPY C:\\PCB\\GEN\\$name C:\\COPY\\$name"; done
  crlf 'DEL C:\SYNC\COPIED'
  # 3. kesti's new files: what DOS sees before RESCAN, then copies after it.
  crlf ':CUT' 'IF EXIST C:\SYNC\CUT GOTO CUT'
  # (A redirection is made before IF is weighed: hence the jumps.)
  crlf 'IF NOT EXIST C:\PCB\CALLER1.NEW GOTO NONEW' 'ECHO CALLER1.NEW>>C:\COPY\BEFORE' ':NONEW'
  crlf 'IF NOT EXIST C:\PCB\CALLER1.ZIP GOTO NOZIP' 'ECHO CALLER1.ZIP>>C:\COPY\BEFORE' ':NOZIP'
  crlf 'RESCAN'
  crlf 'COPY C:\PCB\CALLER1.NEW C:\COPY\CALLER1.NEW' 'COPY C:\PCB\CALLER1.ZIP C:\COPY\CALLER1.ZIP'
  crlf 'DEL C:\SYNC\SCANNED'
  # 4. The log after the new log was moved over it.
  crlf ':MOVE' 'IF EXIST C:\SYNC\MOVED GOTO MOVE'
  crlf 'COPY C:\PCB\CALLER1 C:\COPY\CALLER1'
} >"$c/NIGHT.BAT"

cat >"$T/dosbox.conf" <<EOF
[sdl]
fullscreen=false
output=surface
[dosbox]
memsize=16
[cpu]
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$c"
c:
call C:\\NIGHT.BAT
exit
EOF

started=$(date +%s%N)
# DOSBox keeps its own settings in the home folder: a scratch one here.
HOME=$T SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 120 "$dosbox" -conf "$T/dosbox.conf" \
  >"$T/dosbox.out" 2>&1 </dev/null &
session=$!

# wait_for TURN: waits until DOS has deleted C:\SYNC\TURN (60 s at most).
wait_for() {
  local _
  for _ in $(seq 600); do
    [ -e "$c/SYNC/$1" ] || return 0
    kill -0 "$session" 2>/dev/null || break
    sleep 0.1
  done
  fail "DOS did not reach $1: $(tail -5 "$T/dosbox.out")"
  return 1
}
# go TURN: lets DOS go on past C:\SYNC\TURN.
go() { rm -f "$c/SYNC/$1"; }

if wait_for ADDED; then
  cp "$pcb/CALLER1" "$T/CALLER1.appended"
  (cd "$pcb" && norvane NORVANE.CFG >/dev/null) || fail "norvane after the calls failed"
  go BULLS
fi
if wait_for COPIED; then
  (cd "$T/work" && kesti 'C:\PCB\CALLER1' >/dev/null) || fail "kesti failed"
  go CUT
fi
if wait_for SCANNED; then
  cp "$pcb/CALLER1.NEW" "$T/CALLER1.NEW" && mv "$pcb/CALLER1.NEW" "$pcb/CALLER1"
  go MOVED
fi
wait "$session"
rc=$?
took=$((($(date +%s%N) - started) / 1000000))
echo "the DOSBox session took $((took / 1000)).$(printf %03d $((took % 1000))) s"
[ $rc -eq 0 ] || fail "dosbox ended with status $rc: $(tail -5 "$T/dosbox.out")"

# 1. The log gained the two calls, as ECHO wrote them: each line with CR LF.
cmp -s "$T/CALLER1.appended" <(
  cat "$T/CALLER1.before"
  crlf "$today (21:05) (1) ANN SMITH (9600) (G) PORT" "      Minutes Used: 12" \
    "$today (22:10) (1) BOB JONES (2400) (G) HILL" "      Minutes Used: 3"
) || fail "the log is not the old one and the two calls DOS appended: $(tail -c 140 "$T/CALLER1.appended" | od -c)"
# 2. The listing counts the 61 calls and the two; DOS copied every bulletin
# as norvane had just written it.
listing=$(tr -d '\r' <"$pcb/GEN/BLT5")
[[ $listing == *$'\nTotal Calls      '*" 63 "$'\n'* ]] ||
  fail "BLT5 does not count 63 calls: $(grep -a 'Total Calls' "$pcb/GEN/BLT5")"
for name in "${bulletins[@]}"; do
  cmp -s "$c/COPY/$name" "$pcb/GEN/$name" || fail "DOS's copy of $name is not the host's"
done
# 3. Before RESCAN, DOS saw neither of kesti's new names; after it, it copied
# both as the host has them.
[ ! -e "$c/COPY/BEFORE" ] || fail "DOS saw before RESCAN: $(cat "$c/COPY/BEFORE")"
cmp -s "$c/COPY/CALLER1.NEW" "$T/CALLER1.NEW" || fail "DOS's copy of CALLER1.NEW is not the host's"
cmp -s "$c/COPY/CALLER1.ZIP" "$pcb/CALLER1.ZIP" || fail "DOS's copy of CALLER1.ZIP is not the host's"
cmp -s "$T/CALLER1.NEW" <(sed -n '59,$p' "$T/CALLER1.appended") || fail "CALLER1.NEW is not the log from line 59"
# 4. DOS read the moved log at once, under the name it knew.
cmp -s "$c/COPY/CALLER1" "$T/CALLER1.NEW" || fail "DOS's copy of CALLER1 is not the new log moved over it"
exit $status
