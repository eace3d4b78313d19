// Every call as data: one JSON object a line (JSON Lines), texts in UTF-8
// from code page 437. The keys are listed in the manual page and in
// docs/norvane-calls.schema.json.
#pragma once

#include <string>

#include "stats/call_record.h"

namespace norvane {

// The object of `call` and a LF, keys in a fixed order. Absent fields are
// null (city, graphics, minutes, a door's minutes, a file's protocol and
// rate, the logoff's date and time).
//
// write_call_json writes it at `at`, which must have room for
// call_json_bound(call) bytes, and returns the end of what it wrote.
std::size_t call_json_bound(const CallRecord& call);
char* write_call_json(const CallRecord& call, char* at);

// The same, appended to `out`.
void append_call_json(const CallRecord& call, std::string& out);

}  // namespace norvane
