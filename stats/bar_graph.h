// The bar and count that end every row of the listing and the two graphs.
#pragma once

#include <cstdint>

#include "stats/run_state.h"

namespace norvane {

// Most bar characters a graph row holds.
inline constexpr uint64_t kGraphBarLimit = 27;

// A listing bar is never longer than the bar of 16777216, the largest count a
// Single counts up to. Only a sum read from a damaged line ("Minutes Used:3E38")
// goes beyond it, and its exact bar would fill the disk.
inline constexpr double kLargestCount = 16777216;

// The number of bar characters for `value` at `unit` value units per
// character: floor((value - 1) / unit) + 1 for a value of at least 1, none
// below 1, and none for a unit of 0 or below, so every bar ends. Computed in
// double, which is exact for every Single value and unit a bar can meet;
// counts beyond the uint64 range saturate.
uint64_t bar_length(double value, double unit);

// Hands draw_bar the row it completes: the value its bar measures and the
// count written after it (in the listing the two are the same).
void set_bar_row(BulletinState& b, Single bar_value, Single count);

// Completes the current row of the open bulletin: one progress dot on the
// console, the bar (in one piece), then `white` and the count, or "No Calls"
// (hour graph) / "None" (door graph) for a count of 0, and CR LF. Reads the
// row set by set_bar_row, and graph_mode, hundreds_per_mark, bulletin_kind
// and graph_scale. A graph_scale of 0 or below draws no bar characters; the
// count is still written.
void draw_bar(StatsRun& run);

}  // namespace norvane
