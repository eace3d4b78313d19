// Transfer rates by line-speed class, from the "CPS=" field of transfer lines.
#pragma once

#include "stats/run_state.h"

namespace norvane {

// Shows the transfer line in `log_line` (the cursor already at row 20,
// column 41) and, for a non-zero rate, adds the rate to the class of the last
// call line (9600 for any rate above 800), refreshes the transfer panel,
// clears `speed_class` and sets `transfer_seen`. A rate of 0 changes nothing.
void tally_transfer(StatsRun& run);

}  // namespace norvane
