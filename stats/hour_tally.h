// Calls by the hour of day, taken from the time written in each call line.
#pragma once

#include "stats/run_state.h"

namespace norvane {

// Adds the call of `log_line` to the hour of the time around its first colon
// and shows that time with the line's date on row 23. A line without a usable
// colon keeps the previous call time, whose hour is then counted again.
void tally_hour(StatsRun& run);

}  // namespace norvane
