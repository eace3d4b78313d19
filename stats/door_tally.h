// Door use per door of the door list.
#pragma once

#include "stats/run_state.h"

namespace norvane {

// Takes the door name between the first " (" and the first ") " of the door
// line in `log_line`. The excluded door is taken off `doors_entered` again;
// any other name is shown, counted in the first slot holding it, or, when no
// slot holds it, written as a line to DOORS.ERR. A line whose ") " comes
// before its " (" fails (5) and goes on with the previous door's name.
void tally_door(StatsRun& run);

}  // namespace norvane
