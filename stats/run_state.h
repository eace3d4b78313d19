// The records of one statistics run. They live from start to end; nothing is
// allocated per line beyond the texts the run time keeps.
#pragma once

#include <array>
#include <vector>

#include "textrt/runtime.h"

namespace norvane {

using textrt::Single;
using textrt::Text;

// File numbers of the run.
inline constexpr int kInputFile = 1;     // configuration, door list, each node log
inline constexpr int kBulletinFile = 2;  // the bulletin being written
inline constexpr int kErrorFile = 6;     // DOORS.ERR

inline constexpr int kMaxDoors = 26;
inline constexpr int kErrorLimit = 40;

// The fourteen lines of the configuration file, in file order; written once
// by read_run_config, read by everything after it.
struct RunConfig {
  Single graph_scale = 0;                            // line 1
  std::array<Text, 3> node_log;                      // lines 2..4; "NONE" leaves a node out
  Text door_list_path;                               // line 5
  Text excluded_door;                                // line 6
  std::array<std::array<Text, 2>, 4> bulletin_path;  // lines 7..14: [kind-1][0 plain, 1 ANSI]
};

struct DoorTable {
  // Written by load_door_list.
  std::array<Text, kMaxDoors> door_names;  // slot d at index d-1
  Single door_count = 0;
  // Written by tally_door.
  std::array<Single, kMaxDoors> door_uses{};
  Text door_seen;
};

// Written by the scan's classification; tally_door takes 1 off
// doors_entered for the excluded door. Read by the screen and the bulletins.
struct CallTotals {
  Single total_calls = 0;
  Single minutes_total = 0;
  Single minutes_average = 0;
  Single calls_300 = 0;
  Single calls_1200 = 0;
  Single calls_2400 = 0;
  Single calls_9600 = 0;
  Single bulletins_read = 0;
  Single ansi_selected = 0;
  Single messages_left = 0;
  Single sysop_paged = 0;
  Single doors_entered = 0;
  Single downloads = 0;
  Single uploads = 0;
  Single abnormal_logoffs = 0;
  Single comments_left = 0;
  Single new_users = 0;
  Single node_chats = 0;
  std::array<Single, 3> node_calls{};  // nodes 1..3 at 0..2
};

struct ScanState {
  // Written by scan_node_logs and its date step.
  Text log_line;
  Single lines_read = 0;
  Single current_node = 0;
  Single date_found = 0;
  Text first_log_date;
  Text report_date;
  // Written by note_call_date: the latest date of a dated line (logon,
  // logoff) of any node as yyyymmdd, years 80..99 in the 1900s; 0 for none.
  int last_call_day = 0;
  // Written by classify_line; tally_transfer forces speed_class to 9600 and
  // clears it.
  Single hour_pending = 0;
  Single speed_class = 0;
  Single minute_number = 0;  // the number of the last "Minutes Used" line
  // Written by show_transfer_line: the line as shown, a buffer kept for the run.
  Text transfer_shown;
};

// Written by tally_hour.
struct HourTally {
  std::array<Single, 24> hour_calls{};
  Text call_time;  // the call time text, kept between calls
};

// The four figures of one transfer-rate class.
struct RateFigures {
  Single max = 0;
  Single count = 0;
  Single sum = 0;
  Single average = 0;
  bool operator==(const RateFigures&) const = default;
};

// The transfer-rate classes, in the order of kRateClasses
// (stats/rate_classes.h), which describes each.
enum RateClassIndex : std::size_t { kRate1200, kRate2400, kRate9600, kRate14400, kRateClassCount };
using RateStats = std::array<RateFigures, kRateClassCount>;

// A place of the screen as last written: the console's version of its cells
// right after, and the colours it was written in where they are not its own;
// `stayed` is false when the write did not end where a write that fits its
// row ends (it wrapped, or a line end in the text moved the cursor on).
struct PlaceWritten {
  uint64_t cells_changed = 0;
  int foreground = -1;
  int background = -1;
  bool stayed = false;
};

// A count's place as show_count last wrote it: the count's text, counted up
// while the count grows by one, and where it stands.
struct CountShown {
  textrt::CountText text;
  PlaceWritten written;
};

// Written by the status screen's refreshes: what they last wrote where a
// write of the same text again can be left out, and the texts of counts.
struct ScreenState {
  std::array<CountShown, 21> counts{};  // by the row of the place, rows 4 to 20
  std::array<textrt::CountText, 3> node_calls{};
  PlaceWritten reading_file;  // row 3: the log of `reading_node`
  Single reading_node = 0;
};

// Written by tally_transfer; transfer_seen is read by the run driver.
struct TransferState {
  RateStats rates;
  // Written by show_transfer_panel: each figure as last formatted (the
  // maximum and the average of each class), the rate text last shown, and
  // per panel row whether the console still holds what it last wrote there.
  std::array<Single, 2 * kRateClassCount> panel_values{};
  std::array<textrt::NumberChars, 2 * kRateClassCount> panel_texts{};
  Text panel_rate_text;
  std::array<PlaceWritten, 13> panel_rows{};  // rows 8 to 20
  Single transfer_seen = 0;
  Text rate_text;
  Single rate = 0;
};

// The eight bulletins of every run are kinds 1 to 4; the call bulletins,
// written only when the call lists' settings ask for them, follow.
enum BulletinKind {
  Listing = 1,
  HourGraph = 2,
  DoorGraph = 3,
  TransferSummary = 4,
  TopCallers = 5,
  TopMinutes = 6,
  TopDownloaders = 7,
  TopUploaders = 8,
  TopDoorPlayers = 9,
  LastCallers = 10,
  MonthlyHistory = 11,
};

// The ten control texts that make a bulletin plain or ANSI.
struct BulletinStyle {
  Text poff, clear, white, yellow, cyan, red, green, reset, column_top, column_indent;
};

// A bulletin file the run opened and wrote (whole, or as far as an abort let
// it): its kind, its copy (0 plain, 1 ANSI) and its name as configured.
struct WrittenBulletin {
  BulletinKind kind;
  int copy;
  Text path;
};

struct BulletinState {
  // Written by set_plain_style and set_ansi_style.
  BulletinStyle style;
  // Written by write_bulletin and the bodies it runs; read by draw_bar.
  BulletinKind bulletin_kind{};  // 0 until the first bulletin
  Single graph_mode = 0;
  Single scale_doubled = 0;
  Single hundreds_per_mark = 0;
  // The row draw_bar completes, handed over through set_bar_row.
  Single bar_value = 0;
  Single graph_count = 0;
  // draw_bar's own.
  Single bar_unit = 0;
  Single bar_drawn = 0;
  // The graph body's own; the toggle carries over from bulletin to bulletin.
  Single row_colour_toggle = 0;
  Single column_split = 0;
  // Written by write_bulletins and write_bulletin: the pass being written (0
  // plain, 1 ANSI), and every bulletin whose file was opened, in that order.
  int copy = 0;
  std::vector<WrittenBulletin> written;
};

struct CallRun;         // stats/call_lists.h
struct History;         // stats/history.h
struct HistorySetting;  // stats/call_settings.h

// A failure logged to DOORS.ERR: its code and the log line it came with.
struct LoggedError {
  int code = 0;
  Text log_line;
};

// Everything one run holds.
struct StatsRun {
  explicit StatsRun(textrt::Runtime& runtime) : rt(runtime) {}
  textrt::Runtime& rt;
  RunConfig config;
  DoorTable doors;
  CallTotals totals;
  ScanState scan;
  HourTally hours;
  TransferState transfers;
  ScreenState screen;
  BulletinState bulletin;
  // Counted by report_error; write_bulletin sets it back to 0 for each file.
  Single error_count = 0;
  // Counted by report_error, never reset: every failure the trap was entered for.
  Single errors_counted = 0;
  // Written by open_error_file: DOORS.ERR created, from now on failures are logged.
  bool error_file_open = false;
  // Written by report_error: each failure as logged, at most one per counted
  // failure, for --json.
  std::vector<LoggedError> logged_errors;
  // The calls read call by call, for --calls and the call bulletins; null
  // when neither is asked for.
  CallRun* calls = nullptr;
  // The board's history from the archives, for the monthly table and the
  // JSON's months; null when it is not asked for.
  History* history = nullptr;
  // The monthly table's plain and ANSI files; null when it is not asked for.
  const HistorySetting* history_files = nullptr;
};

// Exit status after the abort at the 40th failure.
inline constexpr int kExitAborted = 1;

}  // namespace norvane
