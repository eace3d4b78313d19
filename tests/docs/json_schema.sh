#!/usr/bin/env bash
# Checks the JSON of a run on the example board against docs/norvane.schema.json,
# and that the schema refuses the same document with a key missing, one added,
# or a count that is not a number; then the JSON and the calls of a run with
# the example's call lists, each call against docs/norvane-calls.schema.json.
set -u
source_dir=$1
norvane=$2
source "$(dirname "$0")/../support/checks.sh"

scratch_folder work
cp "$source_dir/examples/CALLER1" "$source_dir/examples/CALLER2" "$source_dir/examples/CALLER3" \
  "$source_dir/examples/DOORS.LST" "$work/"
cp "$source_dir/examples/norvane.cfg" "$work/NORVANE.CFG"
cp "$source_dir/examples/LISTS.CFG" "$work/"
(cd "$work" && "$norvane" --json stats.json NORVANE.CFG >/dev/null) || fail "example board run failed"
(cd "$work" && "$norvane" --lists LISTS.CFG --calls calls.jsonl --json lists.json NORVANE.CFG \
  >/dev/null) || fail "example board run with the call lists failed"

# Debian's python3 with its python3-jsonschema, whatever python3 PATH finds.
check() {
  /usr/bin/python3 - "$source_dir/docs/norvane.schema.json" "$work/stats.json" "$1" <<'PY'
import json, sys
import jsonschema
schema = json.load(open(sys.argv[1]))
doc = json.load(open(sys.argv[2]))
change = sys.argv[3]
if change.startswith("calls"):
    schema = json.load(open(sys.argv[1].replace("norvane.schema", "norvane-calls.schema")))
    jsonschema.Draft202012Validator.check_schema(schema)
    lines = open(sys.argv[2].replace("stats.json", "calls.jsonl"), encoding="utf-8").read().split("\n")
    assert lines[-1] == "" and len(lines) > 10, "calls.jsonl holds %d lines" % len(lines)
    for line in lines[:-1]:
        call = json.loads(line)
        if change == "calls missing":
            del call["minutes"]
        try:
            jsonschema.validate(call, schema, cls=jsonschema.Draft202012Validator)
        except jsonschema.ValidationError as e:
            print(e.message)
            sys.exit(1)
    sys.exit(0)
if change == "lists":
    doc = json.load(open(sys.argv[2].replace("stats.json", "lists.json")))
    assert len(doc["call_lists"]) == 6, "call_lists holds %d lists" % len(doc["call_lists"])
    assert len(doc["months"]) >= 1, "months holds %d months" % len(doc["months"])
elif change == "missing":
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
out=$(check lists 2>&1) || fail "the JSON with the call lists does not match the schema: $out"
out=$(check calls 2>&1) || fail "the calls do not match their schema: $out"
out=$(check "calls missing" 2>&1) && fail "the calls schema accepts a call without its minutes"
for change in missing added "text count"; do
  out=$(check "$change" 2>&1) && fail "the schema accepts the JSON with a $change key or value"
done
exit $status
