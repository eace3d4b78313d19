# Odd callers logs, door lists and configurations: every run ends, by the
# path the programs define, and touches nothing it only reads.

SEPARATOR="*********************** ERRORS BELOW ****************"

# A board of one node: CFG.TXT, DOORS.LST (MAIL, LORD) and LOG1 from stdin.
one_node_board() {
  config 10 LOG1 NONE NONE DOORS.LST TW2002
  crlf "MAIL,door one" "LORD,door two" >DOORS.LST
  cat >LOG1
  cp LOG1 _LOG1.before
}

norvane_run() {
  run_plain _screen "$NORVANE" CFG.TXT
  promise "the run ended" ended
  promise "the log is unchanged" same_bytes LOG1 _LOG1.before
}

doors_err_is() { cmp -s DOORS.ERR <(crlf "$@"); }
# A row of the final screen, whole (trailing blanks are not shown).
screen_has() { grep -aqxF -- "$1" _screen; }
screen_holds() { holds _screen "$1"; }

norvane_empty_log() {
  one_node_board </dev/null
  norvane_run
  promise "exit status 0" status_is 0
  promise "DOORS.ERR holds the head and one 62 with the log's path" \
    doors_err_is MAIL LORD "$SEPARATOR" "ERROR: 62 LOG1"
  promise "one line counted" screen_has "Line #: 1"
  promise "six bulletins, no transfer summary" \
    eval 'exists B1 && exists B3A && absent B4 && absent B4A'
}
add_case inputs norvane_empty_log norvane_empty_log

norvane_lf_only() {
  printf '12-21-93 (10:05) (1) JOE (2400) (G) X\n      Minutes Used: 15\n12-21-93 (11:05) (1) ANN (2400) (G) Y\n' |
    one_node_board
  norvane_run
  promise "exit status 0" status_is 0
  promise "the LF-only log reads as one line" screen_has "Line #: 1"
  promise "one line, one call" screen_has "Total Calls............................ 1"
}
add_case inputs norvane_lf_only norvane_lf_only

norvane_nul_log() {
  head -c 4096 /dev/zero | one_node_board
  norvane_run
  promise "exit status 0" status_is 0
  promise "NUL bytes dropped: one empty line, no failure" doors_err_is MAIL LORD "$SEPARATOR"
  promise "one line counted" screen_has "Line #: 1"
}
add_case inputs norvane_nul_log norvane_nul_log

# A DOS editor's end mark with the board's next call appended after it.
norvane_stray_ctrl_z() {
  printf '12-21-93 (10:05) (1) JOE (2400) (G) X\r\n      Minutes Used: 15\r\n\03212-21-93 (11:05) (1) ANN (9600) (G) Y\r\n' |
    one_node_board
  norvane_run
  promise "exit status 0" status_is 0
  promise "the stray Ctrl-Z is passed over" screen_has "Line #: 3"
  promise "the call after it is counted" screen_has "Total Calls............................ 2"
  promise "no failure" doors_err_is MAIL LORD "$SEPARATOR"
}
add_case inputs norvane_stray_ctrl_z norvane_stray_ctrl_z

norvane_ctrl_z_end_mark() {
  printf '12-21-93 (10:05) (1) JOE (2400) (G) X\r\n      Minutes Used: 15\r\n\032\032\032' |
    one_node_board
  norvane_run
  promise "exit status 0" status_is 0
  promise "the data ends at the Ctrl-Z run" screen_has "Line #: 2"
  promise "one call" screen_has "Total Calls............................ 1"
  promise "no failure" doors_err_is MAIL LORD "$SEPARATOR"
}
add_case inputs norvane_ctrl_z_end_mark norvane_ctrl_z_end_mark

# A log that is not a regular file is refused as it is opened (75), then goes
# as a missing log does: 52 for each read and end test up to the 40th failure.
# A FIFO with no writer must not keep the run waiting, nor a device reading.
norvane_not_a_file_case() { # LOG
  config 10 "$1" NONE NONE DOORS.LST TW2002
  crlf "MAIL,door one" "LORD,door two" >DOORS.LST
  local expected=(MAIL LORD "$SEPARATOR" "ERROR: 75 $1") i
  for i in $(seq 39); do expected+=("ERROR: 52 $1"); done
  RUN_LIMIT=1 run_plain _screen "$NORVANE" CFG.TXT
  promise "the run ended within a second" ended
  promise "exit status 1, aborted at the 40th failure" status_is 1
  promise "DOORS.ERR holds 75 for the log, then the failures of the read loop" \
    doors_err_is "${expected[@]}"
}

norvane_fifo_log() {
  mkfifo LOG1
  norvane_not_a_file_case LOG1
  promise "the log is still a FIFO" test -p LOG1
}
add_case inputs norvane_fifo_log norvane_fifo_log

norvane_dev_zero_log() { norvane_not_a_file_case /dev/zero; }
add_case inputs norvane_dev_zero_log norvane_dev_zero_log

norvane_folder_log() {
  mkdir LOG1
  norvane_not_a_file_case LOG1
}
add_case inputs norvane_folder_log norvane_folder_log

norvane_fifo_config() {
  mkfifo CFG.TXT
  RUN_LIMIT=1 run_plain _screen "$NORVANE" CFG.TXT
  promise "the run ended within a second" ended
  promise "exit status 2" status_is 2
  promise "the fatal error report names error 75" screen_holds "Path/File access error"
  promise "no DOORS.ERR" absent DOORS.ERR
}
add_case inputs norvane_fifo_config norvane_fifo_config

norvane_no_final_line_end() {
  printf '12-21-93 (10:05) (1) JOE (2400) (G) X\r\n      Minutes Used: 15' | one_node_board
  norvane_run
  promise "exit status 0" status_is 0
  promise "the last line is read" screen_has "Line #: 2"
  promise "its minutes are counted" \
    screen_has "Average Time/Call (Mins)..Total (Mins). 15        15"
  promise "no failure" doors_err_is MAIL LORD "$SEPARATOR"
}
add_case inputs norvane_no_final_line_end norvane_no_final_line_end

norvane_line_32767() {
  { head -c 32767 /dev/zero | tr '\0' X; printf '\r\n12-21-93 (10:05) (1) JOE (2400) (G) X\r\n'; } |
    one_node_board
  norvane_run
  promise "exit status 0" status_is 0
  promise "a line of 32767 bytes is read" screen_has "Line #: 2"
  promise "no failure" doors_err_is MAIL LORD "$SEPARATOR"
}
add_case inputs norvane_line_32767 norvane_line_32767

norvane_line_32768() {
  { head -c 32768 /dev/zero | tr '\0' X; printf '\r\n12-21-93 (10:05) (1) JOE (2400) (G) X\r\n'; } |
    one_node_board
  norvane_run
  promise "exit status 0 or 1" status_is 0 1
  promise "the over-long line is logged as error 5" holds DOORS.ERR "ERROR: 5 LOG1"
}
add_case inputs norvane_line_32768 norvane_line_32768

norvane_one_mb_line() {
  head -c 1048576 /dev/zero | tr '\0' '(' | one_node_board
  norvane_run
  promise "exit status 0 or 1" status_is 0 1
  promise "the over-long line is logged as error 5" holds DOORS.ERR "ERROR: 5 LOG1"
}
add_case inputs norvane_one_mb_line norvane_one_mb_line

norvane_door_list_30() {
  config 10 NONE NONE NONE DOORS.LST TW2002
  local names=()
  for i in $(seq -w 1 30); do names+=("D$i"); done
  printf 'D%s,door\r\n' $(seq -w 1 30) >DOORS.LST
  cp DOORS.LST _doors.before
  run_plain _screen "$NORVANE" CFG.TXT
  promise "the run ended with status 0" status_is 0
  promise "DOORS.ERR holds the first 26 doors and the separator" \
    doors_err_is "${names[@]:0:26}" "$SEPARATOR"
  promise "the door list is unchanged" same_bytes DOORS.LST _doors.before
  # Door graph, plain: form feed, title, blank line, 26 rows, blank line, footer.
  promise "the door graph has 26 rows" equals "$(grep -ac 'None' B3)" 26
}
add_case inputs norvane_door_list_30 norvane_door_list_30

norvane_config_13() {
  crlf 10 NONE NONE NONE DOORS.LST TW2002 B1 B1A B2 B2A B3 B3A B4 >CFG.TXT
  crlf "MAIL,x" >DOORS.LST
  run_plain _screen "$NORVANE" CFG.TXT
  promise "the run ended with status 2" status_is 2
  promise "the fatal error report names error 62" screen_holds "Input past end of file"
  promise "the trap showed the count 1" screen_has "Errors:  1"
  promise "no DOORS.ERR, no bulletin" eval 'absent DOORS.ERR && absent B1'
}
add_case inputs norvane_config_13 norvane_config_13

# A listing bar stops at the bar of the largest count a Single counts up to,
# 16777216: on the normal scale floor((16777216 - 1) / 20) + 1 = 838861
# characters. A damaged minutes line thus cannot fill the disk.
LONGEST_BAR=838861

# _row holds the label, then nothing but bar characters, then the count.
row_whole() { # LABEL COUNT_TEXT
  [ "$(LC_ALL=C tr -d '\261' <_row)" = "$1$2"$'\r' ] &&
    [ "$(head -c $((${#1} + 1)) _row)" = "$1"$'\261' ] &&
    [ "$(tail -c $((${#2} + 3)) _row)" = $'\261'"$2"$'\r' ]
}

minutes_bar_case() { # MINUTES COUNT_TEXT
  printf '12-21-93 (10:05) (1) JOE (2400) (G) X\r\n      Minutes Used:%s\r\n' "$1" | one_node_board
  norvane_run
  promise "exit status 0" status_is 0
  sed -n 5p B1 >_row
  promise "the average row has the longest bar" \
    equals "$(LC_ALL=C tr -cd '\261' <_row | wc -c)" "$LONGEST_BAR"
  promise "the average row is the label, the bar and the count" row_whole "Average Mins/Call" "$2"
  promise "the ANSI listing has the same bar" \
    equals "$(sed -n 5p B1A | LC_ALL=C tr -cd '\261' | wc -c)" "$LONGEST_BAR"
  promise "the graphs were written after it" holds B3A " Statistics by Norvane V1.00"
}

norvane_minutes_1e9() { minutes_bar_case 1E9 " 1E+09 "; }
add_case inputs norvane_minutes_1e9 norvane_minutes_1e9

norvane_minutes_3e38() { minutes_bar_case 3E38 " 3E+38 "; }
add_case inputs norvane_minutes_3e38 norvane_minutes_3e38

norvane_graph_scale_tiny() {
  printf '12-21-93 (10:05) (1) JOE (2400) (G) X\r\n      Opened Door (MAIL) at 10:06\r\n' |
    one_node_board
  config .00000001 LOG1 NONE NONE DOORS.LST TW2002
  norvane_run
  promise "exit status 0" status_is 0
  promise "hour 10 gets a bar of 27 characters and the count 1" \
    holds B2 "10 $(printf '\261%.0s' $(seq 27)) 1 "$'\r'
  promise "door MAIL gets a bar of 27 characters and the count 1" \
    holds B3 "MAIL   $(printf '\261%.0s' $(seq 27)) 1 "$'\r'
  promise "an hour without calls reads No Calls" holds B2 $' 9 No Calls\r'
}
add_case inputs norvane_graph_scale_tiny norvane_graph_scale_tiny

# Ten million identical call lines, each counting two calls: total_calls stops
# at 16777216.
norvane_sixteen_million() {
  awk 'BEGIN { for (i = 0; i < 10000000; i++) printf "10:(1200)(2400)\r\n" }' | one_node_board
  norvane_run
  promise "exit status 0" status_is 0
  promise "total_calls stopped growing at 16777216" \
    screen_has "Total Calls............................ 1.677722E+07"
  # " 1E+07 " is shorter than the " 9999999 " it overwrites: "9 " stays after it.
  promise "ten million lines read" screen_has "Line #: 1E+07 9"
  promise "ten million 1200 calls" screen_has "1200 Baud Calls........................ 1E+07 9"
  promise "no failure" doors_err_is MAIL LORD "$SEPARATOR"
}
add_case inputs norvane_sixteen_million norvane_sixteen_million full

# --- kesti ---

kesti_run() { # LOG
  cp "$1" _log.before
  run_traced _screen "$KESTI" "$1"
  promise "the run ended" ended
  promise "the callers log is byte-identical" same_bytes "$1" _log.before
  promise "no program started but the archiver" started_only kesti PKZIP
}

kesti_empty_log() {
  : >CALLER.LOG
  kesti_run CALLER.LOG
  promise "exit status 1" status_is 1
  promise "Error: 62 is shown" holds _screen "Error:  62"
  promise "the empty archive-part file stays" eval '[ -n "$(part_files)" ] && [ ! -s "$(part_files)" ]'
}
add_case inputs kesti_empty_log kesti_empty_log

kesti_lf_only() {
  trim_log _crlf.log 30 30
  tr -d '\r' <_crlf.log >CALLER.LOG
  kesti_run CALLER.LOG
  promise "exit status 0" status_is 0
  promise "one long line: nothing trimmed, nothing left" only_names CALLER.LOG
}
add_case inputs kesti_lf_only kesti_lf_only

kesti_nul_log() {
  head -c 4096 /dev/zero >CALLER.LOG
  kesti_run CALLER.LOG
  promise "exit status 0" status_is 0
  promise "nothing left but the log" only_names CALLER.LOG
}
add_case inputs kesti_nul_log kesti_nul_log

# A stray Ctrl-Z is dropped: the log trims as if it were not there, and the
# archived part and the new log hold every line.
kesti_ctrl_z_case() { # LINE_BEFORE_THE_CTRL_Z
  trim_log _full.log 30 30
  { head -n "$1" _full.log; printf '\032'; tail -n +$(($1 + 1)) _full.log; } >CALLER.LOG
  kesti_run CALLER.LOG
  promise "exit status 0" status_is 0
  mv CALLER.LOG _ctrlz.log && cp _full.log CALLER.LOG
  trimmed_as CALLER.LOG 31
  mv _ctrlz.log CALLER.LOG
}

kesti_ctrl_z_before_trim_point() { kesti_ctrl_z_case 25; }
add_case inputs kesti_ctrl_z_before_trim_point kesti_ctrl_z_before_trim_point

kesti_ctrl_z_after_trim_point() { kesti_ctrl_z_case 40; }
add_case inputs kesti_ctrl_z_after_trim_point kesti_ctrl_z_after_trim_point

kesti_ctrl_z_end_mark() {
  trim_log _full.log 30 30
  { cat _full.log; printf '\032\032'; } >CALLER.LOG
  kesti_run CALLER.LOG
  promise "exit status 0" status_is 0
  mv CALLER.LOG _ctrlz.log && cp _full.log CALLER.LOG
  trimmed_as CALLER.LOG 31
  mv _ctrlz.log CALLER.LOG
}
add_case inputs kesti_ctrl_z_end_mark kesti_ctrl_z_end_mark

# A log that is not a regular file: Error 75 at once, before the archive-part
# file is made.
kesti_not_a_file_case() { # LOG
  RUN_LIMIT=1 run_plain _screen "$KESTI" "$1"
  promise "the run ended within a second" ended
  promise "exit status 1" status_is 1
  promise "Error: 75 is shown" holds _screen "Error:  75"
}

kesti_fifo_log() {
  mkfifo CALLER.LOG
  kesti_not_a_file_case CALLER.LOG
  promise "nothing but the log" only_names CALLER.LOG
  promise "the log is still a FIFO" test -p CALLER.LOG
}
add_case inputs kesti_fifo_log kesti_fifo_log

kesti_dev_zero_log() {
  kesti_not_a_file_case /dev/zero
  promise "nothing made" only_names
}
add_case inputs kesti_dev_zero_log kesti_dev_zero_log

kesti_no_final_line_end() {
  trim_log _full.log 30 30
  head -c -2 _full.log >CALLER.LOG
  kesti_run CALLER.LOG
  promise "exit status 0" status_is 0
  mv CALLER.LOG _cut.log && cp _full.log CALLER.LOG
  trimmed_as CALLER.LOG 31
  mv _cut.log CALLER.LOG
}
add_case inputs kesti_no_final_line_end kesti_no_final_line_end

kesti_line_32767() {
  trim_log _full.log 30 30
  { head -n 5 _full.log; head -c 32767 /dev/zero | tr '\0' X; printf '\r\n'; tail -n +6 _full.log; } >CALLER.LOG
  kesti_run CALLER.LOG
  promise "exit status 0" status_is 0
  trimmed_as CALLER.LOG 32
}
add_case inputs kesti_line_32767 kesti_line_32767

kesti_line_32768() {
  trim_log _full.log 30 30
  { head -n 5 _full.log; head -c 32768 /dev/zero | tr '\0' X; printf '\r\n'; tail -n +6 _full.log; } >CALLER.LOG
  kesti_run CALLER.LOG
  promise "exit status 1" status_is 1
  promise "Error: 5 is shown" holds _screen "Error:  5"
  promise "no new log, no archive" eval 'absent CALLER.new && absent CALLER.ZIP'
}
add_case inputs kesti_line_32768 kesti_line_32768

kesti_one_mb_line() {
  head -c 1048576 /dev/zero | tr '\0' '-' >CALLER.LOG
  kesti_run CALLER.LOG
  promise "exit status 1" status_is 1
  promise "Error: 5 is shown" holds _screen "Error:  5"
}
add_case inputs kesti_one_mb_line kesti_one_mb_line

# On a terminal the screen is drawn live, code page 437 shown as UTF-8: a
# transfer line holding every byte but CR and Ctrl-Z reaches the screen.
every_byte() {
  local i
  for i in $(seq 1 255); do
    [ "$i" -ne 13 ] && [ "$i" -ne 26 ] && printf "\\x$(printf %02x "$i")"
  done
  return 0
}

norvane_terminal_every_byte() {
  { printf '12-21-93 (10:05) (1) JOE (2400) (G) X\r\n      (D) '; every_byte; printf ' using Z CPS=230\r\n'; } |
    one_node_board
  run_plain _tty script -qec "$NORVANE CFG.TXT" /dev/null
  promise "the run ended with status 0" status_is 0
  promise "the log is unchanged" same_bytes LOG1 _LOG1.before
  promise "the screen was drawn to the end" holds _tty "Writing B4A"
  promise "the transfer summary was written" holds B4 " 2400 Baud- 230 cps max"
}
command -v script >/dev/null && add_case inputs norvane_terminal_every_byte norvane_terminal_every_byte

kesti_terminal_every_byte() {
  # Without LF, which would join this line to the next (a lone LF stays in it).
  { every_byte | tr -d '\n'; printf '\r\n'; } >CALLER.LOG
  trim_log _trim.log 30 30
  cat _trim.log >>CALLER.LOG
  cp CALLER.LOG _log.before
  run_plain _tty script -qec "$KESTI CALLER.LOG" /dev/null
  promise "the run ended with status 0" status_is 0
  promise "the callers log is byte-identical" same_bytes CALLER.LOG _log.before
  trimmed_as CALLER.LOG 32
}
command -v script >/dev/null && add_case inputs kesti_terminal_every_byte kesti_terminal_every_byte
