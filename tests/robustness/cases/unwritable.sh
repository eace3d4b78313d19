# Folders and paths that cannot be written, and logs that are not there.

small_board() { # LOG1 contents on stdin
  config 10 LOG1 NONE NONE DOORS.LST TW2002
  crlf "MAIL,x" >DOORS.LST
  cat >LOG1
  cp LOG1 _log.before
  cp CFG.TXT _cfg.before
}
a_call() { crlf "12-21-93 (10:05) (1) JOE (2400) (G) X" "      Opened Door (MAIL) at 10:06"; }

norvane_folder_unwritable() {
  a_call | small_board
  run_unprivileged _screen "$NORVANE" CFG.TXT
  promise "the run ended" ended
  promise "DOORS.ERR cannot be created: the fatal report, status 2" status_is 2
  promise "the report names the refusal" \
    eval 'holds _screen "Permission denied" || holds _screen "Path/File access error"'
  promise "no DOORS.ERR, no bulletin" eval 'absent DOORS.ERR && absent B1'
  promise "the log and the configuration are unchanged" \
    eval 'same_bytes LOG1 _log.before && same_bytes CFG.TXT _cfg.before'
}
add_case unwritable norvane_folder_unwritable norvane_folder_unwritable

# A bulletin path that cannot be opened: its writes fail one by one and are
# logged; the run goes on with the next bulletin unless the 40th failure
# comes first, which ends it with the abort.
bulletin_refused() { # the path of the plain listing
  a_call | small_board
  config 10 LOG1 NONE NONE DOORS.LST TW2002
  sed -i "7s|.*|$1\r|" CFG.TXT
  cp CFG.TXT _cfg.before
  run_plain _screen "$NORVANE" CFG.TXT
  promise "the run ended" ended
  promise "exit status 0, or 1 after the abort" status_is 0 1
  promise "the refused open is logged" grep -aqE '^ERROR: (53|57|64|67|70|75|76) ' DOORS.ERR
  promise "the later writes are logged as error 52" holds DOORS.ERR "ERROR: 52 "
  if [ "$status" -eq 1 ]; then
    promise "status 1 comes with the abort lines" holds _screen "To many errors, aborting program."
    promise "the 40th failure is the last line of DOORS.ERR" \
      equals "$(grep -ac '^ERROR:' DOORS.ERR)" 40
  else
    promise "the next bulletin is written whole" \
      equals "$(tail -n 1 B2)" $' Statistics by Norvane V1.00\r'
  fi
  promise "the log and the configuration are unchanged" \
    eval 'same_bytes LOG1 _log.before && same_bytes CFG.TXT _cfg.before'
}

norvane_bulletin_through_file() {
  printf 'not a folder\r\n' >NOTDIR
  cp NOTDIR _notdir.before
  bulletin_refused NOTDIR/B1
  promise "the file in the way is unchanged" same_bytes NOTDIR _notdir.before
}
add_case unwritable norvane_bulletin_through_file norvane_bulletin_through_file

norvane_bulletin_is_directory() {
  mkdir B1DIR
  bulletin_refused B1DIR
  promise "the directory is left empty" equals "$(ls -A B1DIR)" ""
}
add_case unwritable norvane_bulletin_is_directory norvane_bulletin_is_directory

# A configured log that is not there: every pass logs two failures and the
# 40th ends the run: 53 for the open, then 52 for each read and end test.
norvane_log_missing() {
  config 10 GONE.LOG NONE NONE DOORS.LST TW2002
  crlf "MAIL,x" >DOORS.LST
  run_plain _screen "$NORVANE" CFG.TXT
  promise "the run ended" ended
  promise "the abort: status 1" status_is 1
  local expected=(MAIL "*********************** ERRORS BELOW ****************" "ERROR: 53 GONE.LOG")
  for _ in $(seq 39); do expected+=("ERROR: 52 GONE.LOG"); done
  promise "DOORS.ERR holds 53, then 39 failures 52, all with the path" \
    cmp -s DOORS.ERR <(crlf "${expected[@]}")
  promise "the abort lines are shown" holds _screen "To many errors, aborting program."
  promise "no bulletin" absent B1
}
add_case unwritable norvane_log_missing norvane_log_missing

kesti_folder_unwritable() {
  trim_log CALLER.LOG 30 30
  cp CALLER.LOG _log.before
  run_unprivileged _screen "$KESTI" CALLER.LOG
  promise "the run ended" ended
  promise "exit status 1" status_is 1
  promise "an error number is shown" grep -aqE '^Error:  (70|75|67)( |$)' _screen
  promise "the callers log is byte-identical" same_bytes CALLER.LOG _log.before
  promise "nothing was created" only_names CALLER.LOG
}
add_case unwritable kesti_folder_unwritable kesti_folder_unwritable

kesti_new_log_refused() {
  mkdir BBS
  trim_log BBS/CALLER.LOG 30 30
  cp BBS/CALLER.LOG _log.before
  mkdir BBS/CALLER.new
  run_plain _screen "$KESTI" BBS/CALLER.LOG
  promise "the run ended" ended
  promise "exit status 1" status_is 1
  promise "an error number is shown" grep -aqE '^Error:  [0-9]+( |$)' _screen
  promise "the callers log is byte-identical" same_bytes BBS/CALLER.LOG _log.before
  promise "the archive-part file is left whole" \
    cmp -s "$(part_files)" <(log_lines BBS/CALLER.LOG 1 31)
  promise "no archive" absent BBS/CALLER.ZIP
  promise "the folder in the way is left empty" equals "$(ls -A BBS/CALLER.new)" ""
}
add_case unwritable kesti_new_log_refused kesti_new_log_refused

kesti_log_missing() {
  run_plain _screen "$KESTI" GONE.LOG
  promise "the run ended" ended
  promise "exit status 1" status_is 1
  promise "Error: 53 on row 2" equals "$(sed -n 2p _screen)" "Error:  53"
  promise "no archive-part file is created" only_names
}
add_case unwritable kesti_log_missing kesti_log_missing

kesti_log_folder_missing() {
  run_plain _screen "$KESTI" NOWHERE/CALLER.LOG
  promise "the run ended" ended
  promise "exit status 1" status_is 1
  promise "Error: 76 on row 2" equals "$(sed -n 2p _screen)" "Error:  76"
  promise "no archive-part file is created" only_names
}
add_case unwritable kesti_log_folder_missing kesti_log_folder_missing

# A log path naming a folder cannot be opened: for norvane like a missing log
# (the open's failure, then 52 for every read and end test up to the 40th).
norvane_log_is_folder() {
  mkdir LOGDIR
  config 10 LOGDIR NONE NONE DOORS.LST TW2002
  crlf "MAIL,x" >DOORS.LST
  run_plain _screen "$NORVANE" CFG.TXT
  promise "the run ended" ended
  promise "the abort: status 1" status_is 1
  promise "the open's failure comes first" \
    grep -aqE '^ERROR: (53|57|70|75) LOGDIR'$'\r''$' <(sed -n 3p DOORS.ERR)
  promise "then 39 failures 52" equals "$(grep -ac '^ERROR: 52 LOGDIR' DOORS.ERR)" 39
  promise "the folder is left empty" equals "$(ls -A LOGDIR)" ""
}
add_case unwritable norvane_log_is_folder norvane_log_is_folder

kesti_log_is_folder() {
  mkdir LOGDIR
  run_plain _screen "$KESTI" LOGDIR
  promise "the run ended" ended
  promise "exit status 1" status_is 1
  promise "the error is shown on row 2" grep -aqE '^Error:  (53|57|70|75)$' <(sed -n 2p _screen)
  promise "nothing was created" only_names LOGDIR
}
add_case unwritable kesti_log_is_folder kesti_log_is_folder
