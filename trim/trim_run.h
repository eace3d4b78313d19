// The record of one trimming run. It lives from start to end; the two line
// tables are filled in place, so their texts keep their capacity from line
// to line.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "textrt/runtime.h"

namespace kesti {

using textrt::Single;
using textrt::Text;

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

// With plain_spans, the trim writes the new log out when its buffer is full
// instead of at every batch, where "Reading:" takes the file's length. Until
// a write-out succeeds, each batch's length and the rows 6 and 7 it began
// with are kept: a failing write-out is then reported at the first batch
// whose length lies beyond what reached the file, with that batch's screen,
// as the per-line path would have met it.
struct DeferredBatch {
  int32_t length;                                  // shown after "Reading:"
  std::array<char, 2 * textrt::kColumns> rows6_7;  // before it was shown
};
struct DeferredWriteOut {
  std::vector<DeferredBatch> batches;  // since the last write-out that succeeded
  int failure = 0;  // met beyond every batch's length: reported at the next write-out
};

struct TrimRun {
  // Set before the run: plain lines go from the log to the archive-part file
  // and the new log in bulk; false leaves every line to the per-line path.
  bool plain_spans = true;

  // Set at the start of the run, before the scan.
  Text log_name;           // the command-line text, used unchanged as a file name
  Text today_mdy;          // "mm-dd-yy"
  Text archive_part_name;  // "mmdd-hh.mm", in the current directory

  // Written by the scan, line by line; held_count is emptied by
  // flush_held_lines.
  Single lines_read = 0;
  std::array<Text, kHeldCapacity> held_lines;  // element i at index i-1
  Single held_count = 0;
  Text current_line;
  Text date_field;  // the first 8 characters of current_line
  Single date_line_seen = 0;
  // With plain_spans: the held lines as the bytes they are written as.
  Text held_bytes;

  // Written by judge_date_line at each date line.
  Single save_flag = 0;  // 0 undecided, 1 exactly a month back, 2 less
  Single today_days = 0;
  Single log_days = 0;
  Single month_offset = 0;  // of the last valid month looked up

  // Written by the trim.
  Text new_log_name;
  Text zip_name;                               // the archive's name followed by one blank
  std::array<Text, kCopyCapacity> copy_lines;  // element i at index i-1
  Single copy_next = 0;
  Text copy_bytes;  // with plain_spans: copy_lines as the bytes they are written as
  DeferredWriteOut deferred;
  // The archiver's argument list; joined by blanks it reads
  // "PKZIP -m C:\BBS\CALLER.ZIP 1221-10.35".
  std::vector<Text> archive_command;
};

}  // namespace kesti
