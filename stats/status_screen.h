// The console layout of a statistics run: the panel of labels drawn once,
// and the refreshes that rewrite one place each while logs are read, when
// the trap counts a failure, and at the abort.
//
// Every refresh is a fixed run of cursor placements, colours and writes, each
// its own statement, so a failing one is skipped and the rest still happen.
// Most counts stand in one place each, listed in kPlaces and shown by
// show_count; the rows that hold more than one value have routines of their
// own.
#pragma once

#include "stats/run_state.h"
#include "textrt/statements.h"

namespace norvane {

inline constexpr int kWhite = 15;
inline constexpr int kYellow = 14;
inline constexpr int kBlue = 1;
inline constexpr int kBlack = 0;

// Draws rows 1 to 23 from row 1, column 1 of a freshly cleared console and
// leaves the colour 15 on 0.
void draw_status_screen(StatsRun& run);

// The two usage lines at the cursor, each with a line end.
void show_usage(textrt::Runtime& rt);

// A count's place: the cursor's row and column, the count written there in
// number_text form, and whether a line end follows it.
struct CountPlace {
  int row;
  int column;
  Single CallTotals::*count;
  bool line_end;
};

// The places of the counts beside their labels. Rows 4 and 20 and the total
// of row 5 end without a line end; the speed counters of rows 6 to 9 are
// shown together.
struct CountPlaces {
  CountPlace total_calls, minutes_total, calls_300, calls_1200, calls_2400, calls_9600,
      bulletins_read, ansi_selected, messages_left, sysop_paged, doors_entered, downloads, uploads,
      comments_left, new_users, node_chats;
};
inline constexpr CountPlaces kPlaces = {
    .total_calls = {4, 40, &CallTotals::total_calls, false},
    .minutes_total = {5, 50, &CallTotals::minutes_total, false},
    .calls_300 = {6, 40, &CallTotals::calls_300, true},
    .calls_1200 = {7, 40, &CallTotals::calls_1200, true},
    .calls_2400 = {8, 40, &CallTotals::calls_2400, true},
    .calls_9600 = {9, 40, &CallTotals::calls_9600, true},
    .bulletins_read = {10, 40, &CallTotals::bulletins_read, true},
    .ansi_selected = {11, 40, &CallTotals::ansi_selected, true},
    .messages_left = {12, 40, &CallTotals::messages_left, true},
    .sysop_paged = {13, 40, &CallTotals::sysop_paged, true},
    .doors_entered = {14, 40, &CallTotals::doors_entered, true},
    .downloads = {15, 40, &CallTotals::downloads, true},
    .uploads = {16, 40, &CallTotals::uploads, true},
    .comments_left = {18, 40, &CallTotals::comments_left, true},
    .new_users = {19, 40, &CallTotals::new_users, true},
    .node_chats = {20, 40, &CallTotals::node_chats, false},
};

// The count of `place` in its place.
void show_count(StatsRun& run, const CountPlace& place);

// Row 2, column 8: `lines_read`, the scan's own count, on every line: inline,
// its count left to wait in the console until its row is looked at.
inline void show_lines_read(StatsRun& run) {
  textrt::Statements st(run.rt);
  st.set_cursor(2, 8);
  st.write_count(run.scan.lines_read);
}
// The cursor to row 23, column 1 once the first dated line was found.
void show_date_found(StatsRun& run);
// Rows 3 and 4: the log being read, and `total_calls`.
void show_call_counted(StatsRun& run);
// Row 5: the unrounded average (column 40), then `minutes_total` (column 50).
void show_minutes(StatsRun& run);
// Rows 6 to 9: the 300, 1200, 2400 and 9600-group counters.
void show_speed_counters(StatsRun& run);
// Row 17: the calls of nodes 1, 2 and 3.
void show_node_calls(StatsRun& run);
// Row 14, column 46: `door_seen` cut or padded to 8 columns.
void show_door_seen(StatsRun& run);
// The call time text, three blanks and the first 8 characters of `log_line`,
// with a line end, at the cursor in the colour set by the hour tally.
void show_call_time(StatsRun& run);
// The cursor to row 20, column 41, where a transfer line is shown.
void place_transfer_line(StatsRun& run);
// `log_line` padded by 20 blanks and cut to 78, in yellow, from the cursor.
void show_transfer_line(StatsRun& run);
// Rows 8 to 20 from column 55: the rate just read and the rate statistics.
void show_transfer_panel(StatsRun& run);
// Row 22: the failure count including this failure; then the cursor to row
// 23, column 40, where the abort lines start.
void show_error_count(StatsRun& run);
// The three abort lines from the cursor.
void show_abort(StatsRun& run);

}  // namespace norvane
