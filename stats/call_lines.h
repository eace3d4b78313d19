// Every call as data: one JSON object a line (JSON Lines), texts in UTF-8
// from code page 437. The keys are listed in the manual page and in
// docs/norvane-calls.schema.json.
#pragma once

#include <string>

#include "stats/call_record.h"

namespace norvane {

// Appends the object of `call` and a LF to `out`, keys in a fixed order.
// Absent fields are null (city, graphics, minutes, a door's minutes, a file's
// protocol and rate, the logoff's date and time).
void append_call_json(const CallRecord& call, std::string& out);

}  // namespace norvane
