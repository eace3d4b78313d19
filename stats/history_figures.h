// The board's history in figures: calls, minutes, new users, downloads and
// uploads by month, the busiest hour and the top caller of each month, and
// the records of all time, summed call by call from the call reader.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stats/call_record.h"

namespace norvane {

// Calls by the caller's name as logged, in name order: one flat array, so
// that a state's names go in at the end as read and two tables are summed by
// one walk of both.
class CallerTable {
 public:
  using Entry = std::pair<std::string, uint64_t>;
  // Adds `calls` to those of `name`.
  void add(std::string_view name, uint64_t calls = 1);
  // Puts `name` at the end; false, with nothing put, when it does not come
  // after the last name there.
  bool append(std::string_view name, uint64_t calls);
  // Adds the calls of `other` to those of the same names here.
  void merge(const CallerTable& other);

  void clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  bool operator==(const CallerTable&) const = default;

 private:
  std::vector<Entry> entries_;
};

struct MonthFigures {
  uint64_t calls = 0;
  uint64_t minutes = 0;  // of the calls with a "Minutes Used" line
  uint64_t new_users = 0;
  uint64_t downloads = 0;  // completed download lines
  uint64_t uploads = 0;
  std::array<uint64_t, 24> hours{};  // calls by the hour of their logon
  CallerTable callers;
  // A month closed by close_figures keeps its top caller in place of the
  // callers.
  bool closed = false;
  std::string top_name;
  uint64_t top_calls = 0;
  // Adds the calls, minutes, new users, transfers and hours of `other`.
  void add_counts(const MonthFigures& other);
  bool operator==(const MonthFigures&) const = default;
};

// One longest call or first call: its day number, its date and time as
// logged, the caller and the minutes.
struct CallMark {
  int32_t day = 0;
  std::string date, time, name;
  int64_t minutes = -1;  // -1: none yet
  bool operator==(const CallMark&) const = default;
};

struct Figures {
  // By year * 100 + month. A call's month is that of its logon date; a
  // two-digit year 80 to 99 is 19yy, 00 to 79 20yy.
  std::map<int32_t, MonthFigures> months;
  std::map<int32_t, uint64_t> days;  // calls by day number
  // The day of most calls among those close_figures took out of `days`.
  int32_t closed_day = 0;
  uint64_t closed_day_calls = 0;
  CallerTable callers;  // calls of all time

  CallMark longest;  // the first call of the most minutes
  CallMark first;    // the earliest call (minutes -1 while none)
  bool any_call() const { return first.minutes != -1 || !months.empty(); }

  // Adds a call; one whose date is no "MM-DD-YY" date counts nowhere.
  void add(const CallRecord& call);
  // Adds every figure of `other`, as if its calls had been added after these.
  void merge(const Figures& other);
  bool operator==(const Figures&) const = default;
};

// Closes the months before `month` (year * 100 + month) and the days before
// `day`: a closed month keeps its top caller (names of `excluded` left out)
// in place of its callers, and of the closed days only the busiest is kept,
// so that the figures of a long history stay small.
void close_figures(Figures& figures, int32_t month, int32_t day,
                   const std::vector<std::string>& excluded);

// The month key (year * 100 + month) of a "MM-DD-YY" date, by the century
// rule of Figures; 0 for a text that is no such date.
int32_t month_of(std::string_view mm_dd_yy);

// A month's figures as the monthly table shows them.
struct MonthRow {
  int32_t month = 0;  // year * 100 + month
  const MonthFigures* figures = nullptr;
  int busiest_hour = -1;        // the hour of most calls, the earliest of a tie; -1 no call
  std::string_view top_caller;  // most calls, ties by name; empty: no call
  uint64_t top_calls = 0;
};
// The top caller leaves out the names of `excluded` (folded to upper case);
// it is of `callers` when given, else of the month's.
MonthRow month_row(int32_t month, const MonthFigures& figures,
                   const std::vector<std::string>& excluded = {},
                   const CallerTable* callers = nullptr);

// "YYYY-MM" of year * 100 + month.
std::string month_text(int32_t month);

// The day of most calls, the earliest of a tie: its number and calls; calls 0
// when there is none.
std::pair<int32_t, uint64_t> busiest_day(const Figures& figures);

// A text in the state file: bytes 32 to 126 but "%" as they are, every other
// as "%" and two hexadecimal digits, so any code page 437 name reads back
// as it was.
std::string escaped_text(std::string_view bytes);
void append_escaped(std::string& out, std::string_view bytes);
// False when `text` is not such a text.
bool unescaped_text(std::string_view text, std::string& bytes);
// Whether every byte of `text` stands for itself in such a text (none is
// "%" or outside 32 to 126): then it is its own unescaped text.
bool plain_escaped_text(std::string_view text);

}  // namespace norvane
