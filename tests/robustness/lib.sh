# Helpers for the robustness cases: running the programs with limits, checking
# promises, and making boards and callers logs. Sourced by `run`.

# --- promises -------------------------------------------------------------

# promise DESCRIPTION COMMAND...: runs the check; a failing check is reported
# and marks the case as broken, and the case goes on.
promise() {
  local description=$1
  shift
  if ! "$@"; then
    echo "      broken: $description"
    broken=$((broken + 1))
  fi
}

same_bytes() { cmp -s "$1" "$2"; }
exists() { [ -e "$1" ]; }
absent() { [ ! -e "$1" ]; }
holds() { grep -aqF -- "$2" "$1"; }
lacks() { ! grep -aqF -- "$2" "$1"; }
equals() { [ "$1" = "$2" ]; }
one_of() {
  local value=$1
  shift
  local v
  for v in "$@"; do [ "$value" = "$v" ] && return 0; done
  return 1
}
zip_sound() { unzip -tqq "$1" >/dev/null 2>&1; }
# The names an archive holds, one a line (nothing when it cannot be read). The
# listing is taken whole before it is searched: a reader that stops at its
# first match kills unzip with SIGPIPE, and pipefail then fails a sound check.
zip_names() { unzip -Z1 "$1" 2>/dev/null || true; }
zip_holds() {
  local names
  names=$(zip_names "$1")
  grep -qxF -- "$2" <<<"$names"
}
# The first archive-part entry of an archive, or nothing.
zip_part_entry() {
  local names
  names=$(zip_names "$1")
  grep -m1 -E '^[0-9]{4}-[0-9]{2}\.[0-9]{2}$' <<<"$names" || true
}
# The folder holds exactly these names (besides those starting with "_").
only_names() {
  local expected actual
  expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
  actual=$(ls -A | grep -v '^_' | LC_ALL=C sort)
  [ "$expected" = "$actual" ]
}

# --- running the programs ---------------------------------------------------

# Every run must end: a run that outlives this many seconds is killed.
RUN_LIMIT=${RUN_LIMIT:-120}

# run_capped OUT LIMIT_KB PROGRAM ARGS...: runs with files limited to LIMIT_KB
# kilobytes (0: no limit) and SIGXFSZ ignored, so a write past the limit fails
# as on a full disk. Output goes to OUT; sets $status.
run_capped() {
  local out=$1 limit=$2
  shift 2
  set +e
  (
    trap '' XFSZ
    [ "$limit" -gt 0 ] && ulimit -f "$limit"
    exec timeout "$RUN_LIMIT" "$@"
  ) >"$out" 2>&1 </dev/null
  status=$?
  set -e
}

run_plain() {
  local out=$1
  shift
  run_capped "$out" 0 "$@"
}

# run_unprivileged OUT PROGRAM ARGS...: runs without the right to write the
# current folder. As root the program runs as user nobody; otherwise the folder
# is made read-only for the run. The output is written outside the folder,
# which nobody may write meanwhile, and moved to OUT after the run.
run_unprivileged() {
  local out=$1 outside
  shift
  outside=$(mktemp "$scratch/_out.XXXXXX")
  set +e
  if [ "$(id -u)" -eq 0 ]; then
    chmod 755 . && chmod -R a+rX .
    setpriv --reuid=65534 --regid=65534 --clear-groups timeout "$RUN_LIMIT" "$@" >"$outside" 2>&1 </dev/null
    status=$?
  else
    chmod a-w .
    timeout "$RUN_LIMIT" "$@" >"$outside" 2>&1 </dev/null
    status=$?
    chmod u+w .
  fi
  set -e
  mv "$outside" "$out"
}

ended() { [ "$status" -ne 124 ] && [ "$status" -ne 137 ]; }
status_is() { one_of "$status" "$@"; }

# --- boards and logs ----------------------------------------------------------

crlf() { printf '%s\r\n' "$@"; }

# config GRAPH_SCALE LOG1 LOG2 LOG3 DOORS EXCLUDED: writes CFG.TXT with the
# bulletins B1, B1A ... B4, B4A.
config() {
  crlf "$@" B1 B1A B2 B2A B3 B3A B4 B4A >CFG.TXT
}

# One call of the board's format at a date and time.
call_lines() {
  local date=$1 time=$2 node=${3:-1}
  crlf "**************************************************************" \
    "$date ($time) ($node) RAY COOK (2400) (G) JACKSON, TN" \
    "      (D) SHOWFR11.ZIP  Completed using Z (B)  T/E=1  CPS=230" \
    "      Opened Door (MAIL) at ${time}" \
    "      Minutes Used: 15" \
    "$date ($time) ($node) RAY COOK Off Normally"
}

# kesti's own day count: no leap days, two-digit years.
month_start=(0 0 31 59 90 120 151 181 212 243 273 304 334)
day_number() { # mm dd yy
  echo $((10#$3 * 365 - 32850 + month_start[10#$1] + 10#$2))
}
date_of_day() { # day number -> mm-dd-yy
  local n=$(($1 + 32850)) y o m=12
  y=$(((n - 1) / 365))
  o=$((n - y * 365))
  while [ "${month_start[m]}" -ge "$o" ]; do m=$((m - 1)); done
  printf '%02d-%02d-%02d' "$m" $((o - month_start[m])) $((y % 100))
}
today_days() { day_number "$(date +%m)" "$(date +%d)" "$(date +%y)"; }
days_back() { date_of_day $(($(today_days) - $1)); }

# trim_log FILE LINES_BEFORE LINES_AFTER [FILLER]: a log that kesti trims:
# LINES_BEFORE lines dated 40 days back, the line dated exactly 31 days back,
# then LINES_AFTER lines, the last dated 2 days back. Lines are 62 characters
# of text as the board pads them.
trim_log() {
  local file=$1 before=$2 after=$3 filler=${4:-PADDING}
  awk -v before="$before" -v after="$after" -v old="$(days_back 40)" -v cut="$(days_back 31)" \
    -v recent="$(days_back 2)" -v filler="$filler" 'BEGIN {
      for (i = 1; i <= before; i++) printf "%-62s\r\n", (i % 7 == 1 ? old " (10:00) (1) OLD CALLER (2400) (G) X " i : "      " filler " " i)
      printf "%-62s\r\n", cut " (11:00) (1) TRIM POINT (2400) (G) X"
      for (i = 1; i <= after; i++) printf "%-62s\r\n", (i == after ? recent " (12:00) (1) NEW CALLER (9600)" : "      " filler " after " i)
    }' >"$file"
}

# The archive-part file kesti names from the clock: mmdd-hh.mm.
part_files() { ls -A | grep -E '^[0-9]{4}-[0-9]{2}\.[0-9]{2}$' || true; }

# The lines of a trimmed log, for comparing: lines FROM..TO of FILE (1-based,
# TO may be '$'), each ended by CR LF as the programs write them.
log_lines() { sed -n "$2,$3p" "$1"; }

# trimmed_as LOG CUT: after a trim at line CUT of LOG, the archive holds the
# part (lines 1..CUT) as its only new entry, the archive-part file is gone and the new
# log holds lines CUT..end.
trimmed_as() {
  local log=$1 cut=$2 base=${1%%.*}
  local zip="$base.ZIP" new="$base.new"
  [ "$base" = "$log" ] && zip="$log.ZIP" new="$log.NEW"
  promise "the archive $zip passes unzip -t" zip_sound "$zip"
  local entry
  entry=$(zip_part_entry "$zip")
  promise "the archive holds the archive-part file" [ -n "$entry" ]
  promise "the archive-part file is gone after the move" equals "$(part_files)" ""
  promise "the archived part is the log up to the trim point" \
    cmp -s <(unzip -p "$zip" "$entry" 2>/dev/null) <(log_lines "$log" 1 "$cut")
  promise "the new log is the trim-point line and every later line" \
    cmp -s "$new" <(log_lines "$log" "$cut" '$')
}

# Runs under strace when it is there, so that every program started is seen.
TRACE=""
command -v strace >/dev/null && TRACE=strace
run_traced() { # OUT PROGRAM ARGS...
  local out=$1
  shift
  if [ -n "$TRACE" ]; then
    # The leak checker of a sanitizer build cannot run under ptrace.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
      run_plain "$out" strace -f -qq -e trace=execve -e signal=none -o _trace "$@"
  else
    run_plain "$out" "$@"
  fi
}
# started_only NAME...: the trace shows no program started but these.
started_only() {
  [ -z "$TRACE" ] && return 0
  local started name ok
  started=$(grep -o 'execve("[^"]*"' _trace | sed 's/.*\///; s/"$//' | sort -u)
  for name in $started; do
    ok=0
    for allowed in "$@"; do [ "$name" = "$allowed" ] && ok=1; done
    [ "$ok" -eq 1 ] || return 1
  done
}
