#!/usr/bin/env bash
# Checks the JSON of a run on the example board against docs/norvane.schema.json,
# and that the schema refuses the same document with a key missing, one added,
# or a count that is not a number.
set -u
source_dir=$1
norvane=$2
source "$(dirname "$0")/../support/checks.sh"

scratch_folder work
cp "$source_dir/examples/CALLER1" "$source_dir/examples/CALLER2" "$source_dir/examples/CALLER3" \
  "$source_dir/examples/DOORS.LST" "$work/"
cp "$source_dir/examples/norvane.cfg" "$work/NORVANE.CFG"
(cd "$work" && "$norvane" --json stats.json NORVANE.CFG >/dev/null) || fail "example board run failed"

# Debian's python3 with its python3-jsonschema, whatever python3 PATH finds.
check() {
  /usr/bin/python3 - "$source_dir/docs/norvane.schema.json" "$work/stats.json" "$1" <<'PY'
import json, sys
import jsonschema
schema = json.load(open(sys.argv[1]))
doc = json.load(open(sys.argv[2]))
change = sys.argv[3]
if change == "missing":
    del doc["listing"]
elif change == "added":
    doc["extra"] = 1
elif change == "text count":
    doc["calls_per_hour"][3] = "3"
jsonschema.Draft202012Validator.check_schema(schema)
try:
    jsonschema.validate(doc, schema, cls=jsonschema.Draft202012Validator)
except jsonschema.ValidationError as e:
    print(e.message)
    sys.exit(1)
PY
}
out=$(check none 2>&1) || fail "the example board's JSON does not match the schema: $out"
for change in missing added "text count"; do
  out=$(check "$change" 2>&1) && fail "the schema accepts the JSON with a $change key or value"
done
exit $status
