// The record of one trimming run. It lives from start to end; the lines it
// keeps are filled in place, so their texts keep their capacity from line to
// line.
#pragma once

#include <memory>
#include <vector>

#include "trim/runtime_names.h"

namespace kesti {

// File numbers of the run.
inline constexpr int kLogFile = 1;          // the callers log, input only
inline constexpr int kNewLogFile = 2;       // the new log, written by the trim
inline constexpr int kArchivePartFile = 4;  // the archive-part file, current directory

inline constexpr int kHeldCapacity = 255;  // held lines are written out above 254
inline constexpr int kCopyCapacity = 254;  // the trim copies in batches of 254
inline constexpr int kMonthDays = 31;      // one month back, in days
inline constexpr int kShortLogLines = 20;  // a month line within these: already short

// The pause before an ending, in milliseconds.
inline constexpr int kPauseMilliseconds = 300;

// Where the scan of the log stopped.
enum class Ending {
  Trim,          // the first month line, at line 21 or later
  AlreadyShort,  // the first month line, within the first 20 lines
  NothingToDo,   // a newer date line before any month line
  LogEnded,      // the end of the log, undecided
};

class BulkPath;  // bulk_path.h

struct TrimRun {
  TrimRun();
  ~TrimRun();

  // Set before the run: plain lines go from the log to the archive-part file
  // and the new log in bulk; false leaves every line to the per-line program.
  bool use_bulk_path = true;

  // Set at the start of the run, before the scan.
  std::unique_ptr<BulkPath> bulk;  // chosen by use_bulk_path; keeps the held and copied lines
  Text log_name;                   // the command-line text, used unchanged as a file name
  Text today_mdy;                  // "mm-dd-yy"
  Text archive_part_name;          // "mmdd-hh.mm", in the current directory

  // Written by the scan, line by line; held_count is emptied by
  // flush_held_lines.
  Single lines_read = 0;
  Single held_count = 0;  // of the held lines, bulk->held_lines()
  Text current_line;
  Text date_field;  // the first 8 characters of current_line
  Single date_line_seen = 0;

  // Written by judge_date_line at each date line.
  Single save_flag = 0;  // 0 undecided, 1 exactly a month back, 2 less
  Single today_days = 0;
  Single log_days = 0;
  Single month_offset = 0;  // of the last valid month looked up

  // Written by the trim.
  Text new_log_name;
  Text zip_name;         // the archive's name followed by one blank
  Single copy_next = 0;  // the next of the copy lines, bulk->copy_lines()
  // The archiver's argument list; joined by blanks it reads
  // "PKZIP -m C:\BBS\CALLER.ZIP 1221-10.35".
  std::vector<Text> archive_command;
};

}  // namespace kesti
