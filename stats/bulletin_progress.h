// The two status-screen refreshes made while bulletins are written: the file
// name on row 24 at the start of each file, and one dot per bar drawn.
#pragma once

#include "stats/run_state.h"

namespace norvane {

// Row 24, column 1: "Writing ", the path and 43 blanks, each item under the
// console's fit rule (a long path pushes the blanks onto a fresh, scrolled
// row); then the cursor to row 24, column 21, where the dots begin.
void show_bulletin_start(StatsRun& run, const Text& path);

// One "." at the cursor.
void show_progress_dot(StatsRun& run);

}  // namespace norvane
