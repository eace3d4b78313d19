// The console layout of a statistics run: the panel of labels drawn once,
// and the refreshes that rewrite one place each while logs are read, when
// the trap counts a failure, and at the abort.
//
// Every refresh is a fixed run of cursor placements, colours and writes, each
// its own statement, so a failing one is skipped and the rest still happen.
#pragma once

#include "stats/run_state.h"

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

// Row 2: `lines_read`.
void show_lines_read(StatsRun& run);
// The cursor to row 23, column 1 once the first dated line was found.
void show_date_found(StatsRun& run);
// Rows 3 and 4: the log being read, and `total_calls`.
void show_call_counted(StatsRun& run);
// Row 5: the unrounded average (column 40), then `minutes_total` (column 50).
void show_minutes(StatsRun& run);
// Rows 6 to 9: the 300, 1200, 2400 and 9600-group counters.
void show_speed_counters(StatsRun& run);
void show_bulletins_read(StatsRun& run);
void show_ansi_selected(StatsRun& run);
// Row 17: the calls of nodes 1, 2 and 3.
void show_node_calls(StatsRun& run);
void show_messages_left(StatsRun& run);
void show_sysop_paged(StatsRun& run);
void show_doors_entered(StatsRun& run);
// Row 14, column 46: `door_seen` cut or padded to 8 columns.
void show_door_seen(StatsRun& run);
void show_downloads(StatsRun& run);
void show_uploads(StatsRun& run);
void show_comments_left(StatsRun& run);
void show_new_users(StatsRun& run);
void show_node_chats(StatsRun& run);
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
