# Memory stays flat however large a log grows: the peak resident size for a
# log sixteen times larger may grow by less than 2 MB.

# board_of MEGABYTES: LOG1 of about that size, calls of the board's format.
board_of() {
  awk -v lines=$(($1 * 16384)) 'BEGIN {
    for (i = 0; i < lines; i += 8) {
      printf "%-62s\r\n", "**************************************************************"
      printf "%-62s\r\n", "12-21-93 (10:05) (1) RAY COOK (2400) (G) JACKSON, TN"
      printf "%-62s\r\n", "      (D) SHOWFR11.ZIP  Completed using Z (B)  T/E=1  CPS=230"
      printf "%-62s\r\n", "      Opened Door (MAIL) at 10:20"
      printf "%-62s\r\n", "      Bulletin Read: 3"
      printf "%-62s\r\n", "      Message Left: 12345"
      printf "%-62s\r\n", "      Minutes Used: 15"
      printf "%-62s\r\n", "12-21-93 (10:35) (1) RAY COOK Off Normally"
    }
  }' >LOG1
}

peak_kb() { # PROGRAM ARGS... : peak resident size in KB
  /usr/bin/time -f %M -o _peak "$@" >/dev/null 2>&1 </dev/null || true
  tail -n 1 _peak
}

norvane_memory_flat() {
  config 10 LOG1 NONE NONE DOORS.LST TW2002
  crlf "MAIL,x" >DOORS.LST
  local small large
  board_of 4
  small=$(peak_kb "$NORVANE" CFG.TXT)
  board_of 64
  large=$(peak_kb "$NORVANE" CFG.TXT)
  echo "      peak ${small} KB for 4 MB, ${large} KB for 64 MB"
  promise "the 64 MB log needs less than 2 MB more than the 4 MB one" [ $((large - small)) -lt 2048 ]
}

kesti_memory_flat() {
  local small large
  # The peak counts the archiver kesti starts; on two threads its chunks in
  # flight are the same few however the runs are scheduled, so the figures
  # compare kesti's own memory.
  mkdir -p _two_threads
  printf '#!/bin/sh\nexec "%s/PKZIP" --threads=2 "$@"\n' "$PKZIP_DIR" >_two_threads/PKZIP
  chmod +x _two_threads/PKZIP
  local PATH="$PWD/_two_threads:$PATH"
  trim_log CALLER.LOG 32000 32000
  small=$(peak_kb "$KESTI" CALLER.LOG)
  rm -f CALLER.new CALLER.ZIP [0-9][0-9][0-9][0-9]-*
  trim_log CALLER.LOG 512000 512000
  large=$(peak_kb "$KESTI" CALLER.LOG)
  echo "      peak ${small} KB for 4 MB, ${large} KB for 64 MB"
  promise "the 64 MB log needs less than 2 MB more than the 4 MB one" [ $((large - small)) -lt 2048 ]
}

# ctrl_z_run MEGABYTES: that many bytes 26 on standard output.
ctrl_z_run() { head -c $(($1 << 20)) /dev/zero | tr '\0' '\032'; }

# A run of Ctrl-Z bytes with a call after it is passed over, however long.
norvane_ctrl_z_run_flat() {
  config 10 LOG1 NONE NONE DOORS.LST TW2002
  crlf "MAIL,x" >DOORS.LST
  local small large mb
  for mb in 4 64; do
    { call_lines 12-21-93 10:05; ctrl_z_run "$mb"; call_lines 12-21-93 11:05; } >LOG1
    if [ "$mb" = 4 ]; then small=$(peak_kb "$NORVANE" CFG.TXT); else large=$(peak_kb "$NORVANE" CFG.TXT); fi
    run_plain _screen "$NORVANE" CFG.TXT
    promise "both calls counted after $mb MB of Ctrl-Z" \
      grep -aqxF "Total Calls............................ 2" _screen
  done
  echo "      peak ${small} KB for 4 MB, ${large} KB for 64 MB of Ctrl-Z"
  promise "64 MB of Ctrl-Z need less than 2 MB more than 4 MB" [ $((large - small)) -lt 2048 ]
}

kesti_ctrl_z_run_flat() {
  local small large mb
  trim_log _full.log 30 30
  for mb in 4 64; do
    { head -n 25 _full.log; ctrl_z_run "$mb"; tail -n +26 _full.log; } >CALLER.LOG
    if [ "$mb" = 4 ]; then small=$(peak_kb "$KESTI" CALLER.LOG); else large=$(peak_kb "$KESTI" CALLER.LOG); fi
    promise "the new log holds every line after $mb MB of Ctrl-Z" \
      cmp -s CALLER.new <(log_lines _full.log 31 '$')
    rm -f CALLER.new CALLER.ZIP [0-9][0-9][0-9][0-9]-*
  done
  echo "      peak ${small} KB for 4 MB, ${large} KB for 64 MB of Ctrl-Z"
  promise "64 MB of Ctrl-Z need less than 2 MB more than 4 MB" [ $((large - small)) -lt 2048 ]
}

if [ -x /usr/bin/time ]; then
  add_case memory norvane_memory_flat norvane_memory_flat
  add_case memory kesti_memory_flat kesti_memory_flat
  add_case memory norvane_ctrl_z_run_flat norvane_ctrl_z_run_flat
  add_case memory kesti_ctrl_z_run_flat kesti_ctrl_z_run_flat
fi
