# Runs beside each other and hostile neighbours: two kesti runs on one log,
# links planted where the programs create files, and outputs aimed at the
# run's own files. No run may lose a line or write through a link.

# --- two kesti runs at once ---------------------------------------------------

# A PKZIP that takes its time, so that a run holds its log long enough for
# the other to meet it there.
slow_archiver() {
  mkdir -p _slow
  printf '#!/bin/sh\nsleep 0.3\nexec "%s/PKZIP" "$@"\n' "$PKZIP_DIR" >_slow/PKZIP
  chmod 755 _slow/PKZIP
}

# Two kesti runs started together on one log, a hundred times, ten pairs at a
# time: at most one cuts, the other ends non-zero, and the archive's entries
# and the new log hold the whole log.
kesti_two_at_once() {
  slow_archiver
  local pair batch
  for pair in $(seq 100); do
    mkdir "p$pair"
    (cd "p$pair" && trim_log CALLER.LOG 600 600 && cp CALLER.LOG _log.before)
  done
  for batch in $(seq 0 10 90); do
    for pair in $(seq $((batch + 1)) $((batch + 10))); do
      for run in 1 2; do
        (
          cd "p$pair"
          st=0
          PATH="$PWD/../_slow:$PATH" timeout "$RUN_LIMIT" "$KESTI" CALLER.LOG \
            >"_screen$run" 2>"_err$run" </dev/null || st=$?
          echo "$st" >"_status$run"
        ) &
      done
    done
    wait
  done
  local lost=0 both=0 odd=0 statuses result
  for pair in $(seq 100); do
    result=0
    (
      cd "p$pair"
      statuses=$(cat _status1 _status2 | LC_ALL=C sort | tr '\n' ' ')
      [ "$statuses" = "0 4 " ] || exit 2
      entries=$(zip_names CALLER.ZIP)
      [ "$(wc -l <<<"$entries")" -eq 1 ] || exit 1
      cmp -s <({ unzip -p CALLER.ZIP "$entries"; tail -n +2 CALLER.new; }) _log.before || exit 1
      cmp -s CALLER.LOG _log.before || exit 1
      [ -z "$(part_files)" ] || exit 1
      err=$(cat _err1 _err2)
      [[ $err == "kesti: "*"CALLER.LOG: another kesti is cutting this log; nothing done" ]] || exit 3
    ) || result=$?
    case $result in
      0) ;;
      1) lost=$((lost + 1)) ;;
      2) both=$((both + 1)) ;;
      *) odd=$((odd + 1)) ;;
    esac
  done
  promise "no pair lost a line ($lost did)" equals "$lost" 0
  promise "in every pair one run cut and the other ended with 4 ($both did not)" equals "$both" 0
  promise "the run that did nothing said why on standard error ($odd did not)" equals "$odd" 0
}
add_case neighbours kesti_two_at_once kesti_two_at_once

# The archive-part names of this minute and the next, as kesti names them.
part_names_now() {
  date +%m%d-%H.%M
  date -d '+1 minute' +%m%d-%H.%M
}

# A link planted at the archive-part file's name: kesti writes nothing through
# it, says so, and ends with 4; the link's target stays byte for byte.
kesti_part_name_link() {
  trim_log CALLER.LOG 40 40
  cp CALLER.LOG _log.before
  crlf "someone else's file" >VICTIM
  cp VICTIM _victim.before
  local name
  for name in $(part_names_now); do ln -s VICTIM "$name"; done
  run_traced _screen "$KESTI" CALLER.LOG
  promise "the run ended with status 4" status_is 4
  promise "the link's target is byte for byte as it was" same_bytes VICTIM _victim.before
  promise "the log is unchanged" same_bytes CALLER.LOG _log.before
  promise "nothing was cut: no new log, no archive" eval 'absent CALLER.new && absent CALLER.ZIP'
  promise "standard error names the archive-part file" \
    grep -aqE '^kesti: .*/[0-9]{4}-[0-9]{2}\.[0-9]{2}: the archive-part file exists already' _screen
  promise "no program started but kesti" started_only kesti
}
add_case neighbours kesti_part_name_link kesti_part_name_link

# A link at the new log's name: the board's folder is the user's, and the new
# log is never written through a link.
kesti_new_log_link() {
  trim_log CALLER.LOG 40 40
  cp CALLER.LOG _log.before
  crlf "someone else's file" >VICTIM
  cp VICTIM _victim.before
  ln -s VICTIM CALLER.new
  run_traced _screen "$KESTI" CALLER.LOG
  promise "the run stopped with Error 75, status 1" eval 'status_is 1 && holds _screen "Error:  75"'
  promise "the link's target is byte for byte as it was" same_bytes VICTIM _victim.before
  promise "the link is still a link" eval '[ -L CALLER.new ]'
  promise "the log is unchanged" same_bytes CALLER.LOG _log.before
}
add_case neighbours kesti_new_log_link kesti_new_log_link

# --- norvane's outputs ----------------------------------------------------------

# A board of two nodes with a call on each; CALLER1 and CALLER2 are the logs.
two_node_board() {
  config 10 CALLER1 CALLER2 NONE DOORS.LST TW2002
  crlf "MAIL,x" >DOORS.LST
  call_lines 12-20-93 10:05 1 >CALLER1
  call_lines 12-20-93 11:05 2 >CALLER2
  cp CALLER2 _caller2.before
}

# Links planted where the JSON, the pages and the pictures used to be written
# first (NAME.part) and at their final names, all pointing at a log of the run
# or at a file of someone else: none is followed.
norvane_planted_links() {
  two_node_board
  crlf "someone else's file" >VICTIM
  cp VICTIM _victim.before
  mkdir web
  local link
  for link in s.json B1A.html B4A.html index.html B1A.png B3A.png; do
    ln -s ../CALLER2 "web/$link.part"
  done
  for link in s.json B2A.html index.html B2A.png; do ln -s ../VICTIM "web/$link"; done
  run_plain _screen "$NORVANE" --json web/s.json --html web --png web CFG.TXT
  promise "the run ended with status 0" status_is 0
  promise "the log CALLER2 is byte for byte as it was" same_bytes CALLER2 _caller2.before
  promise "the other file is byte for byte as it was" same_bytes VICTIM _victim.before
  promise "the JSON is in place as a file of its own" eval '[ -f web/s.json ] && [ ! -L web/s.json ]'
  promise "the pages and pictures are files of their own" \
    eval '[ ! -L web/B2A.html ] && [ ! -L web/index.html ] && [ ! -L web/B2A.png ]'
  promise "the JSON holds the counts" holds web/s.json '"format": 1'
  local left
  left=$(cd web && ls -A | grep -E '\.part$' | grep -vxE '(s\.json|B1A\.html|B4A\.html|index\.html|B1A\.png|B3A\.png)\.part' || true)
  promise "no temporary file is left" equals "$left" ""
}
add_case neighbours norvane_planted_links norvane_planted_links

# A link planted at the pages' folder itself, pointing at a folder of someone
# else: the night's set takes the link's place, the other folder keeps only
# what it had, and a second night swaps the set again, leaving no fresh
# folder beside it.
norvane_link_at_web_folder() {
  two_node_board
  mkdir OTHER
  crlf "someone else's page" >OTHER/index.html
  cp OTHER/index.html _other.before
  ln -s OTHER web
  run_plain _screen "$NORVANE" --html web --png web CFG.TXT
  promise "the run ended with status 0" status_is 0
  promise "the other folder's page is byte for byte as it was" same_bytes OTHER/index.html _other.before
  promise "the other folder got nothing" equals "$(ls -A OTHER | tr '\n' ' ')" "index.html "
  promise "the pages are a folder of their own" eval '[ -d web ] && [ ! -L web ]'
  promise "the index is in place" holds web/index.html "<h1>"
  crlf "a note of mine" >web/NOTE.TXT
  run_plain _screen "$NORVANE" --html web --png web CFG.TXT
  promise "the second night ended with status 0" status_is 0
  promise "a file of the sysop's in the folder stays" holds web/NOTE.TXT "a note of mine"
  local left
  left=$(ls -A | grep -E '^web\..*\.part$' || true)
  promise "no fresh folder is left beside it" equals "$left" ""
}
add_case neighbours norvane_link_at_web_folder norvane_link_at_web_folder

# Each option aimed at each file of the run, by name or through a link or a
# page's name: nothing of any option is written, the run's files are as after
# a run without options, and the status is 2.
norvane_outputs_on_run_files() {
  two_node_board
  run_plain _screen "$NORVANE" CFG.TXT
  mkdir _plain
  cp CFG.TXT DOORS.LST CALLER1 CALLER2 DOORS.ERR B1 B1A B2 B2A B3 B3A B4 B4A _plain/
  local target bad=""
  mkdir caller2
  for target in CFG.TXT DOORS.LST CALLER1 CALLER2 DOORS.ERR B1 B1A B4 B4A ./caller2/../CALLER2; do
    run_plain _screen "$NORVANE" --json "$target" CFG.TXT
    [ "$status" -eq 2 ] || bad+=" --json $target: status $status;"
    for f in _plain/*; do cmp -s "$f" "${f#_plain/}" || bad+=" --json $target changed ${f#_plain/};"; done
  done
  ln -s CALLER1 web-link.json
  run_plain _screen "$NORVANE" --json web-link.json CFG.TXT
  [ "$status" -eq 2 ] || bad+=" --json through a link: status $status;"
  promise "every option onto a file of the run was refused with 2:$bad" equals "$bad" ""
  promise "the logs are as they were" eval 'same_bytes CALLER1 _plain/CALLER1 && same_bytes CALLER2 _plain/CALLER2'
  promise "the refusal is told" holds _screen "a file this run reads or writes; no output written"

  # A picture whose name a log has (letter case aside, as DOS names go).
  config 10 B2A.PNG NONE NONE DOORS.LST TW2002
  call_lines 12-20-93 10:05 1 >B2A.png
  cp B2A.png _log.before
  run_plain _screen "$NORVANE" --png . --html . CFG.TXT
  promise "a picture onto a log is refused with 2" status_is 2
  promise "the log is byte for byte as it was" same_bytes B2A.png _log.before
  promise "no page was written either" absent index.html
  # Two options at one file.
  run_plain _screen "$NORVANE" --html web --json web/index.html CFG.TXT
  promise "the JSON where a page goes is refused with 2" status_is 2
  promise "nothing was written" absent web
}
add_case neighbours norvane_outputs_on_run_files norvane_outputs_on_run_files

# Two ANSI bulletins of one name in two folders, one named INDEX and a third of
# the first name: four pages and pictures of their own beside the plain
# copies' pages, the index lists them.
norvane_colliding_page_names() {
  mkdir A B C
  crlf 10 CALLER1 NONE NONE DOORS.LST TW2002 P1 'A\STATS' P2 'B\STATS' P3 INDEX P4 'C\stats' >CFG.TXT
  crlf "MAIL,x" >DOORS.LST
  call_lines 12-20-93 10:05 1 >CALLER1
  run_plain _screen "$NORVANE" --html web --png web CFG.TXT
  promise "the run ended with status 0" status_is 0
  local names
  names=$(cd web && ls | LC_ALL=C sort | tr '\n' ' ')
  promise "each page and picture has a name of its own" equals "$names" \
    "INDEX-2.html INDEX-2.png P1.html P2.html P3.html P4.html STATS-2.html STATS-2.png STATS.html STATS.png index.html stats-3.html stats-3.png "
  promise "the first page is the listing" holds web/STATS.html "STATISTICS FROM"
  promise "the second is the hour graph" holds web/STATS-2.html "Calls by the Hour"
  promise "the third is the door graph" holds web/INDEX-2.html "Door Usage"
  promise "the fourth is the transfer summary" holds web/stats-3.html "Zmodem/Puma Status"
  local page
  for page in STATS.html STATS-2.html INDEX-2.html stats-3.html; do
    promise "the index lists $page" holds web/index.html "<a href=\"$page\">"
  done
}
add_case neighbours norvane_colliding_page_names norvane_colliding_page_names
