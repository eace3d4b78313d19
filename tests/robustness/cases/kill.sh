# kesti killed with SIGKILL, together with the archiver it may have started,
# at random moments of the trim of a large log: the callers log stays
# byte-identical, any archive present passes unzip -t and keeps what it held,
# and the archive-part file is gone only when the archive holds it whole.

# The shared log, an earlier archive and the length of a whole run, made once.
kill_setup() {
  local shared="$scratch/_kill"
  [ -f "$shared/ready" ] && return 0
  mkdir -p "$shared/measure"
  (
    cd "$shared"
    trim_log CALLER.LOG 150000 150000
    log_lines CALLER.LOG 1 150001 >part.expected
    printf 'an earlier month\r\n' >OLDPART
    zip -q CALLER.ZIP OLDPART
    rm OLDPART
    cd measure
    cp ../CALLER.LOG ../CALLER.ZIP .
    local start end
    start=$(date +%s%N)
    "$KESTI" CALLER.LOG >/dev/null 2>&1 </dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000000)) >../run_ms
  )
  touch "$shared/ready"
}

kesti_killed() {
  kill_setup
  local shared="$scratch/_kill" run_ms delay_ms pid
  run_ms=$(cat "$shared/run_ms")
  cp "$shared/CALLER.LOG" "$shared/CALLER.ZIP" .
  # Moments from the start to a little past the usual end.
  delay_ms=$((RANDOM * (run_ms + run_ms / 5) / 32768))
  setsid "$KESTI" CALLER.LOG >_screen 2>&1 </dev/null &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -KILL -- -"$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # Whatever the group still held must be gone before anything is checked.
  while pgrep -g "$pid" >/dev/null 2>&1; do sleep 0.05; done
  echo "      killed after ${delay_ms} ms of about ${run_ms} ms"
  promise "the callers log is byte-identical" same_bytes CALLER.LOG "$shared/CALLER.LOG"
  promise "the archive is present and passes unzip -t" zip_sound CALLER.ZIP
  promise "the archive keeps its earlier entry" zip_holds CALLER.ZIP OLDPART
  local entry part
  entry=$(zip_part_entry CALLER.ZIP)
  part=$(part_files)
  if [ -n "$entry" ]; then
    promise "the archived part is whole" cmp -s <(unzip -p CALLER.ZIP "$entry") "$shared/part.expected"
  elif [ -e CALLER.new ]; then
    promise "the archive-part file is not deleted unless the archive holds it" [ -n "$part" ]
  fi
  local leftovers
  leftovers=$(ls -A | grep -vxE 'CALLER\.(LOG|ZIP|new)|_screen|[0-9]{4}-[0-9]{2}\.[0-9]{2}' || true)
  [ -z "$leftovers" ] || echo "      left behind: $leftovers"
}

for i in $(seq 1 10); do add_case kill "kesti_killed_$i" kesti_killed; done
for i in $(seq 11 100); do add_case kill "kesti_killed_$i" kesti_killed full; done
