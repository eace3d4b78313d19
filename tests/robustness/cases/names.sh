# Hostile names: blanks, shell characters, very long names, bytes above 127.
# No command is ever run but the archiver, and each run ends by its path.

# kesti_trims_name NAME: a log under NAME is trimmed like any other; the file
# named X that a shell would create never appears.
kesti_trims_name() {
  local name=$1
  trim_log "$name" 30 30
  cp "$name" _log.before
  run_traced _screen "$KESTI" "$name"
  promise "the run ended with status 0" status_is 0
  promise "the callers log is byte-identical" same_bytes "$name" _log.before
  promise "no program started but the archiver" started_only kesti PKZIP
  promise "no shell ran: no file X" eval 'absent X && absent x'
  # The command line is upper-cased; files are matched without regard to case.
  local upper
  upper=$(printf '%s' "$name" | LC_ALL=C tr a-z A-Z)
  mv "$name" "$upper" 2>/dev/null || true
  trimmed_as "$upper" 31
}

kesti_name_blanks() { kesti_trims_name "MY CALLER LOG.TXT"; }
add_case names kesti_name_blanks kesti_name_blanks

kesti_name_dollar() { kesti_trims_name 'CALL$(touch X).LOG'; }
add_case names kesti_name_dollar kesti_name_dollar

kesti_name_backquotes() { kesti_trims_name 'CALL`touch X`.LOG'; }
add_case names kesti_name_backquotes kesti_name_backquotes

kesti_name_high_bytes() { kesti_trims_name $'CALL\xc9R\xb1.LOG'; }
add_case names kesti_name_high_bytes kesti_name_high_bytes

# ";" and "|" are not allowed in a file name: error 64 before anything is made.
kesti_refuses_name() {
  local name=$1
  trim_log "$name" 30 30
  cp "$name" _log.before
  run_traced _screen "$KESTI" "$name"
  promise "the run ended with status 1" status_is 1
  promise "Error: 64 on row 2" equals "$(sed -n 2p _screen)" "Error:  64"
  promise "the callers log is byte-identical" same_bytes "$name" _log.before
  promise "no program started" started_only kesti
  promise "nothing was created" only_names "$name"
}

kesti_name_semicolon() { kesti_refuses_name 'CALL;touch X;.LOG'; }
add_case names kesti_name_semicolon kesti_name_semicolon

kesti_name_pipe() { kesti_refuses_name 'CALL|touch X.LOG'; }
add_case names kesti_name_pipe kesti_name_pipe

# More than 100 characters before the first ".": the archiver's command is
# longer than 124 characters and is refused with error 5 after every file was
# closed. The new log is complete, the archive-part file stays.
kesti_name_long() {
  local name
  name="$(printf 'L%.0s' $(seq 110)).LOG"
  trim_log "$name" 30 30
  cp "$name" _log.before
  run_traced _screen "$KESTI" "$name"
  promise "the run ended with status 1" status_is 1
  promise "Error: 5 is shown where the cursor stood" grep -aqE 'Error:  5( |$)' _screen
  promise "the callers log is byte-identical" same_bytes "$name" _log.before
  promise "no program started" started_only kesti
  promise "the new log is complete" cmp -s "${name%%.*}.new" <(log_lines "$name" 31 '$')
  promise "the archive-part file stays whole" cmp -s "$(part_files)" <(log_lines "$name" 1 31)
  promise "no archive" absent "${name%%.*}.ZIP"
}
add_case names kesti_name_long kesti_name_long

# norvane: hostile names in the command line and in the configuration.
norvane_hostile_names() {
  local cfg='my cfg $(touch X) `touch X`.txt'
  local log1='log $(touch X)' log2='`touch X` log' log3=$'log\xe9\xb1 three'
  local call
  for f in "$log1" "$log2" "$log3"; do
    crlf "12-21-93 (10:05) (1) JOE (2400) (G) X" >"$f"
  done
  crlf 10 "$log1" "$log2" "$log3" 'doors & more' 'TW2002' 'b1 $(touch X)' 'b1a `touch X`' \
    $'b2\xe9' b2a b3 b3a b4 b4a >"$cfg"
  crlf "MAIL,x" >'doors & more'
  run_traced _screen "$NORVANE" "$cfg"
  promise "the run ended with status 0" status_is 0
  promise "no program started" started_only norvane
  promise "no shell ran: no file X" eval 'absent X && absent x'
  promise "all three logs were read" grep -aqxF "Line #: 3" _screen
  promise "three calls" grep -aqxF "Total Calls............................ 3" _screen
  promise "no failure" eval '[ "$(grep -ac "^ERROR:" DOORS.ERR)" -eq 0 ]'
  promise "the bulletins carry the names as written" \
    eval 'exists "b1 \$(touch X)" && exists "b1a \`touch X\`" && exists $'"'"'b2\xe9'"'"''
}
add_case names norvane_hostile_names norvane_hostile_names

norvane_config_name_refused() {
  crlf 10 NONE NONE NONE DOORS.LST TW2002 B1 B1A B2 B2A B3 B3A B4 B4A >'cfg;touch X|.txt'
  run_traced _screen "$NORVANE" 'cfg;touch X|.txt'
  promise "the fatal report: status 2" status_is 2
  promise "the report names Bad file name" holds _screen "Bad file name"
  promise "no program started" started_only norvane
  promise "nothing was created" only_names 'cfg;touch X|.txt'
}
add_case names norvane_config_name_refused norvane_config_name_refused

norvane_long_names() {
  local long
  long=$(printf 'N%.0s' $(seq 200))
  crlf "12-21-93 (10:05) (1) JOE (2400) (G) X" >"$long.LOG"
  crlf 10 "$long.LOG" NONE NONE DOORS.LST TW2002 "$long.B1" B1A B2 B2A B3 B3A B4 B4A >"$long.CFG"
  crlf "MAIL,x" >DOORS.LST
  run_plain _screen "$NORVANE" "$long.CFG"
  promise "the run ended with status 0" status_is 0
  promise "no failure" eval '[ "$(grep -ac "^ERROR:" DOORS.ERR)" -eq 0 ]'
  # The path does not fit on the screen; the listing shows the call.
  promise "the listing, under its long name, counts the call" \
    grep -aqxF $'Total Calls      \261 1 \r' "$long.B1"
}
add_case names norvane_long_names norvane_long_names

# A log whose own name is the new log's name: opening it for output while it
# is open for reading is refused (55), so the log cannot be emptied.
kesti_log_is_its_new_log() {
  local name=$1
  trim_log "$name" 30 30
  cp "$name" _log.before
  run_traced _screen "$KESTI" "$name"
  promise "the run ended with status 1" status_is 1
  promise "Error: 55 is shown" grep -aqE 'Error:  55( |$)' _screen
  promise "the callers log is byte-identical" same_bytes "$name" _log.before
  promise "no program started" started_only kesti
}
kesti_log_named_new() { kesti_log_is_its_new_log CALLER.new; }
add_case names kesti_log_named_new kesti_log_named_new
kesti_log_named_new_other_case() { kesti_log_is_its_new_log caller.NEW; }
add_case names kesti_log_named_new_other_case kesti_log_named_new_other_case

# A log whose own name is the archive's: the archiver finds no ZIP archive
# there and leaves it alone, and kesti tells that the part is not archived.
kesti_log_named_archive() {
  trim_log CALLER.ZIP 30 30
  cp CALLER.ZIP _log.before
  run_traced _screen "$KESTI" CALLER.ZIP
  promise "the run ended with status 3" status_is 3
  promise "the callers log is byte-identical" same_bytes CALLER.ZIP _log.before
  promise "the archive-part file is left whole" cmp -s "$(part_files)" <(log_lines CALLER.ZIP 1 31)
  promise "the new log is complete" cmp -s CALLER.new <(log_lines CALLER.ZIP 31 '$')
  promise "no program started but the archiver" started_only kesti PKZIP
}
add_case names kesti_log_named_archive kesti_log_named_archive

# A log whose name begins with "-": the archive reaches the archiver as
# ./-X.ZIP, never as an option, and the log is trimmed like any other.
kesti_name_dash() {
  trim_log ./-x 30 30
  cp ./-x _log.before
  run_traced _screen "$KESTI" -x
  promise "the run ended with status 0" status_is 0
  promise "the callers log is byte-identical" same_bytes ./-x _log.before
  promise "no program started but the archiver" started_only kesti PKZIP
  promise "the archiver got ./-X.ZIP" eval '[ -z "$TRACE" ] || grep -aqF "\"./-X.ZIP\"" _trace'
  promise "the archive passes unzip -t" zip_sound ./-X.ZIP
  promise "the archive-part file is gone after the move" equals "$(part_files)" ""
  promise "the new log is the trim-point line and every later line" \
    cmp -s ./-X.NEW <(log_lines ./-x 31 '$')
}
add_case names kesti_name_dash kesti_name_dash
