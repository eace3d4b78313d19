// The bodies of the calls-by-the-hour and door-usage bulletins.
#pragma once

#include "stats/run_state.h"

namespace norvane {

// Writes the graph of bulletin_kind (HourGraph or DoorGraph) to the open
// bulletin: header, title, one row per hour 0..23 or per listed door, each
// finished by draw_bar. The ANSI copy puts hours 12..23, and the second half
// of the doors, into a second column beside the first. Every row flips
// row_colour_toggle, which carries over from one bulletin to the next.
void write_graph_body(StatsRun& run);

}  // namespace norvane
