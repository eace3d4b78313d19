// The monthly table: one row per month of the board's history (calls,
// minutes, average minutes per call, new users, downloads, uploads, the
// busiest hour, the top caller), then the all-time totals and records, in
// the frame and style of the other bulletins (80 columns, code page 437,
// CR LF).
#pragma once

#include "stats/run_state.h"

namespace norvane {

// The body of the monthly table from `run.history`'s totals; "No calls on
// record." when the history holds none.
void write_history_body(StatsRun& run);

}  // namespace norvane
