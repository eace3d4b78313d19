# The disk fills (a file size limit, SIGXFSZ ignored) while each output file
# is written: the run ends by the path for error 61 and nothing that existed
# before is damaged.

# Minutes lines of 9000 bytes before any call: each logs two failures
# (division by zero) with the whole line, so DOORS.ERR outgrows its 256 KiB
# buffer well before the 40th failure.
norvane_doors_err_full() {
  config 10 LOG1 NONE NONE DOORS.LST TW2002
  crlf "MAIL,x" >DOORS.LST
  awk 'BEGIN { for (i = 0; i < 20; i++) printf "      Minutes Used: 5%8979s\r\n", "" }' >LOG1
  cp CFG.TXT _cfg.before
  cp DOORS.LST _doors.before
  cp LOG1 _log.before
  run_capped _screen 1 "$NORVANE" CFG.TXT
  promise "the run ended" ended
  promise "a failure inside the trap ends with the fatal report: status 2" status_is 2
  promise "the fatal error report names Disk full" holds _screen "Disk full"
  promise "DOORS.ERR stays within the limit" [ "$(stat -c %s DOORS.ERR)" -le 1024 ]
  promise "the configuration is unchanged" same_bytes CFG.TXT _cfg.before
  promise "the door list is unchanged" same_bytes DOORS.LST _doors.before
  promise "the log is unchanged" same_bytes LOG1 _log.before
}
add_case disk_full norvane_doors_err_full norvane_doors_err_full

# DOORS.ERR's head alone outgrows the limit but stays in the file's buffer
# until the run ends: writing it out then fails, and that is no success.
norvane_doors_err_full_at_end() {
  config 10 NONE NONE NONE DOORS.LST TW2002
  for i in $(seq 10 35); do printf 'DOOR%s%0200d,x\r\n' "$i" 0; done >DOORS.LST
  cp DOORS.LST _doors.before
  run_capped _screen 4 "$NORVANE" CFG.TXT
  promise "the run ended" ended
  promise "the failed write-out ends with the fatal report: status 2" status_is 2
  promise "the fatal error report names Disk full" holds _screen "Disk full"
  promise "the door list is unchanged" same_bytes DOORS.LST _doors.before
}
add_case disk_full norvane_doors_err_full_at_end norvane_doors_err_full_at_end

norvane_bulletin_full() {
  config 10 LOG1 NONE NONE DOORS.LST TW2002
  crlf "MAIL,x" >DOORS.LST
  # An average of 1E9 minutes makes the listing about 50 MB long.
  crlf "12-21-93 (10:05) (1) JOE (2400) (G) X" "      Minutes Used:1E9" >LOG1
  cp LOG1 _log.before
  run_capped _screen 64 "$NORVANE" CFG.TXT
  promise "the run ended" ended
  promise "exit status 0, or 1 after 40 failures in one bulletin" status_is 0 1
  promise "the failed writes are logged as error 61" holds DOORS.ERR "ERROR: 61 "
  promise "the listing stays within the limit" [ "$(stat -c %s B1)" -le 65536 ]
  promise "the log is unchanged" same_bytes LOG1 _log.before
  if [ "$status" -eq 0 ]; then
    promise "the hour graph after it is complete" \
      equals "$(tail -n 1 B2)" $' Statistics by Norvane V1.00\r'
  else
    promise "the abort is shown" holds _screen "To many errors, aborting program."
  fi
}
add_case disk_full norvane_bulletin_full norvane_bulletin_full

kesti_part_full() {
  trim_log CALLER.LOG 20000 30
  cp CALLER.LOG _log.before
  run_capped _screen 256 "$KESTI" CALLER.LOG
  promise "the run ended" ended
  promise "exit status 1" status_is 1
  promise "Error: 61 is shown" holds _screen "Error:  61"
  promise "the callers log is byte-identical" same_bytes CALLER.LOG _log.before
  promise "the archive-part file is left in place" [ -n "$(part_files)" ]
  promise "no new log, no archive" eval 'absent CALLER.new && absent CALLER.ZIP'
}
add_case disk_full kesti_part_full kesti_part_full

kesti_new_log_full() {
  trim_log CALLER.LOG 30 20000
  cp CALLER.LOG _log.before
  run_capped _screen 256 "$KESTI" CALLER.LOG
  promise "the run ended" ended
  promise "exit status 1" status_is 1
  promise "Error: 61 is shown" holds _screen "Error:  61"
  promise "the callers log is byte-identical" same_bytes CALLER.LOG _log.before
  promise "the archive-part file is left whole" \
    cmp -s "$(part_files)" <(log_lines CALLER.LOG 1 31)
  promise "the new log stays within the limit" [ "$(stat -c %s CALLER.new)" -le 262144 ]
  promise "no archive" absent CALLER.ZIP
}
add_case disk_full kesti_new_log_full kesti_new_log_full

# An earlier archive bigger than the limit: the archiver cannot write the
# new one.
earlier_archive() {
  head -c 300000 /dev/urandom >OLDPART
  zip -q0 CALLER.ZIP OLDPART
  rm OLDPART
  cp CALLER.ZIP _zip.before
}

kesti_archive_full() {
  trim_log CALLER.LOG 30 30
  cp CALLER.LOG _log.before
  earlier_archive
  mkdir _capped
  printf '#!/bin/sh\ntrap "" XFSZ\nulimit -f 128\nexec "%s/PKZIP" "$@"\n' "$PKZIP_DIR" >_capped/PKZIP
  chmod +x _capped/PKZIP
  PATH="$PWD/_capped:$PATH" run_plain _screen "$KESTI" CALLER.LOG
  promise "the run ended" ended
  promise "the archiver's failure is told: status 3" status_is 3
  promise "standard error names the scratch file left" \
    holds _screen "; the cut part in $PWD/$(part_files) is not confirmed archived"
  promise "the callers log is byte-identical" same_bytes CALLER.LOG _log.before
  promise "the earlier archive is byte-identical" same_bytes CALLER.ZIP _zip.before
  promise "the archive-part file is left whole" \
    cmp -s "$(part_files)" <(log_lines CALLER.LOG 1 31)
  promise "the new log is complete" cmp -s CALLER.new <(log_lines CALLER.LOG 31 '$')
  promise "no temporary archive is left" only_names CALLER.LOG CALLER.ZIP CALLER.new "$(part_files)"
}
add_case disk_full kesti_archive_full kesti_archive_full

pkzip_archive_full() {
  earlier_archive
  head -c 200000 /dev/urandom >1221-10.35
  cp 1221-10.35 _part.before
  run_capped _out 128 "$PKZIP_DIR/PKZIP" -m CALLER.ZIP 1221-10.35
  promise "the run ended" ended
  promise "a non-zero status" [ "$status" -ne 0 ]
  promise "the earlier archive is byte-identical" same_bytes CALLER.ZIP _zip.before
  promise "the file is not deleted" same_bytes 1221-10.35 _part.before
  promise "no temporary archive is left" only_names CALLER.ZIP 1221-10.35
}
add_case disk_full pkzip_archive_full pkzip_archive_full

# The JSON outgrows a limit that every file of the run fits in: the run is
# complete, the JSON it was to replace stays whole, and no temporary file is
# left beside it.
norvane_json_full() {
  config 10 LOG1 NONE NONE DOORS.LST TW2002
  crlf "MAIL,x" >DOORS.LST
  crlf "12-21-93 (10:05) (1) JOE (2400) (G) X" "      Minutes Used: 12" >LOG1
  mkdir out
  printf '{"format": 1}\n' >out/stats.json
  run_capped _screen 2 "$NORVANE" --json out/stats.json CFG.TXT
  promise "the run ended" ended
  promise "the JSON that could not be written gives exit status 4" status_is 4
  promise "the failure is told with its output" holds _screen "norvane: --json out/stats.json: "
  promise "the previous JSON is unchanged" equals "$(cat out/stats.json)" '{"format": 1}'
  promise "no temporary file is left" equals "$(ls -A out)" stats.json
  promise "DOORS.ERR holds no error" equals "$(tail -n 1 DOORS.ERR)" $'*********************** ERRORS BELOW ****************\r'
  promise "the last bulletin is complete" equals "$(tail -n 1 B3A)" $'\x1b[37;40;1m Statistics by Norvane V1.00\x1b[0m\r'
}
add_case disk_full norvane_json_full norvane_json_full
