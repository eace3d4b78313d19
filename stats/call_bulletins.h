// The bodies of the call bulletins: the top lists of callers and the last
// callers, each for its period, in the frame and style of the other
// bulletins (80 columns, code page 437, CR LF).
#pragma once

#include "stats/run_state.h"

namespace norvane {

// The body of the call bulletin `run.bulletin.bulletin_kind` (TopCallers to
// LastCallers) from `run.calls`'s lists: the head line with the period, the
// column headings, a rule and a row per caller or call; "No calls in this
// period." when no call fell in it, "None in this period." when calls did
// but none counts for the list.
void write_call_list_body(StatsRun& run);

}  // namespace norvane
