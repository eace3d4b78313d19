// Dating the date lines of a callers log against today, by the program's own
// day count: 365 days a year, no leap days, two-digit years.
#pragma once

#include <optional>
#include <string_view>

#include "textrt/runtime.h"
#include "trim/trim_run.h"

namespace kesti {

// True for a line whose 3rd and 6th characters are both "-" (mm-dd-yy);
// nothing else of the line is looked at.
inline bool is_date_line(std::string_view date_field) {
  return date_field.size() >= 6 && date_field[2] == '-' && date_field[5] == '-';
}

// The days of the year before the first of `month`, 1..12.
int month_start_days(int month);

// When `month` is one of the whole numbers 1 to 12, sets `month_offset` to its
// month_start_days; otherwise leaves it as it was (the last valid offset).
void look_up_month(Single month, Single& month_offset);

// Days since 01-01-1990, which counts 1: year * 365 - 32850 + offset + day.
// Years below 90 give negative numbers.
Single day_number(Single year, Single month_offset, Single day);

// Dates date_field and today_mdy: sets log_days and today_days, and sets
// save_flag to 2 for a difference below one month, to 1 for exactly one
// month. Nothing in it can raise.
void count_days(TrimRun& run);

// Where the scan stops after the date line just judged, if it does.
inline std::optional<Ending> decision(const TrimRun& run) {
  if (run.save_flag == 1 && run.lines_read > kShortLogLines) return Ending::Trim;
  if (run.save_flag == 1 && run.lines_read < kShortLogLines + 1) return Ending::AlreadyShort;
  if (run.save_flag == 2) return Ending::NothingToDo;
  return std::nullopt;
}

// Shows the date field on row 5, then count_days.
void judge_date_line(textrt::Runtime& rt, TrimRun& run);

}  // namespace kesti
