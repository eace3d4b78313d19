// The body of the transfer and node summary bulletin.
#pragma once

#include "stats/run_state.h"

namespace norvane {

// Writes the highest and average transfer rate of the four rate classes and,
// when node 1 had calls, the calls per node to the open bulletin. Numbers
// take their number_string form (no trailing blank). Changes no state.
void write_transfer_summary(StatsRun& run);

}  // namespace norvane
