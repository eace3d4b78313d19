/*
 * Lays out the monthly table and writes it to the bulletin file. The figures come from the
 * history's `total`, so finish_history must have run first. Each month passes through month_row
 * for its busiest hour and top caller, then through row_text for its columns. The finished rows
 * stay in the history's `table_rows`, so a later copy in other colours reuses them.
 */
#include "stats/history_bulletin.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "stats/history.h"
#include "textrt/statements.h"

namespace norvane {

namespace {

using textrt::line_end;

constexpr std::size_t kTopWidth = 20;

// Text longer than `width` is kept whole and pushes the columns after it to the right; left() cuts
// instead.
std::string right(std::string_view t, std::size_t width) {
  std::string out;
  if (t.size() < width) out.assign(width - t.size(), ' ');
  out += t;
  return out;
}

std::string left(std::string_view t, std::size_t width) {
  std::string out(t.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// Minutes per call to one decimal, rounded half up.
std::string average(uint64_t minutes, uint64_t calls) {
  // A month without calls would otherwise divide by zero.
  if (calls == 0) return "0.0";
  // Twice the tenths plus one half, in whole numbers: 7 minutes in 4 calls give (140 + 4) / 8 =
  // 18, shown as "1.8".
  const uint64_t tenths = (minutes * 20 + calls) / (calls * 2);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string hour_text(int hour) {
  // month_row leaves the hour negative when no call had a usable time.
  if (hour < 0) return "--";
  return std::string(1, static_cast<char>('0' + hour / 10)) + static_cast<char>('0' + hour % 10);
}

// Appends `t` to `out` right-aligned in `width` columns.
void append_right(std::string& out, std::string_view t, std::size_t width) {
  if (t.size() < width) out.append(width - t.size(), ' ');
  out += t;
}

void append_number(std::string& out, uint64_t n, std::size_t width) {
  // The largest uint64_t has 20 digits, so to_chars cannot run out of room here.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  append_right(out, std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
}

// One row: label, calls, minutes, average, new users, downloads, uploads,
// busiest hour, top caller; 79 columns.
std::string row_text(std::string_view label, const MonthFigures& m, int hour,
                     std::string_view top) {
  std::string row = " " + left(label, 8);
  row.reserve(80);
  append_number(row, m.calls, 8);
  append_number(row, m.minutes, 9);
  append_right(row, average(m.minutes, m.calls), 7);
  append_number(row, m.new_users, 6);
  append_number(row, m.downloads, 7);
  append_number(row, m.uploads, 6);
  append_right(row, hour_text(hour), 5);
  row += "  ";
  // The name is cut but not padded. The columns before it take 59, so a row whose numbers fit ends
  // at column 79 at the latest.
  row += top.substr(0, kTopWidth);
  return row;
}

// The rows of the months and last the ALL TIME row, the same in both copies.
std::vector<std::string> table_rows(const History& history) {
  const Figures& f = history.total;
  std::vector<std::string> rows;
  rows.reserve(f.months.size() + 1);
  MonthFigures all;
  for (const auto& [key, m] : f.months) {
    const MonthRow r = month_row(key, m, history.excluded);
    rows.push_back(row_text(month_text(key), m, r.busiest_hour, r.top_caller));
    all.add_counts(m);
  }
  // add_counts sums no callers, so `all` has none; the top caller of all time must come from
  // `f.callers`.
  const MonthRow total = month_row(0, all, history.excluded, &f.callers);
  rows.push_back(row_text("ALL TIME", all, total.busiest_hour, total.top_caller));
  return rows;
}

}  // namespace

void write_history_body(StatsRun& run) {
  textrt::Statements st(run.rt);
  const BulletinStyle& s = run.bulletin.style;
  const Figures& f = run.history->total;
  st.write_file(kBulletinFile, s.poff, s.clear, s.white, " MONTH BY MONTH -- ALL CALLS ON RECORD",
                line_end);
  st.write_file(kBulletinFile, s.cyan, " ", left("Month", 8), right("Calls", 8),
                right("Minutes", 9), right("Avg", 7), right("New", 6), right("Downs", 7),
                right("Ups", 6), right("Hour", 5), "  Top Caller", line_end);
  st.write_file(kBulletinFile, s.white, " ", std::string(77, '_'), line_end);
  // Leaves before the rows and records below, which need at least one call.
  if (f.months.empty()) {
    st.write_file(kBulletinFile, s.yellow, " No calls on record.", line_end);
    return;
  }
  std::vector<std::string>& rows = run.history->table_rows;
  // Rows once made are never empty, as ALL TIME is always among them, so empty means not made yet.
  if (rows.empty()) rows = table_rows(*run.history);
  // Stops before the last row, ALL TIME, which follows the rule in its own colour.
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    st.write_file(kBulletinFile, i % 2 == 0 ? s.yellow : s.cyan, rows[i], line_end);
  }
  st.write_file(kBulletinFile, s.white, " ", std::string(77, '_'), line_end);
  st.write_file(kBulletinFile, s.green, rows.back(), line_end);
  const auto [day, most] = busiest_day(f);
  st.write_file(kBulletinFile, s.white, " Most calls in a day:  ", std::to_string(most), " on ",
                date_of_day(day), line_end);
  st.write_file(kBulletinFile, s.white,
                " Longest call:         ", std::to_string(f.longest.minutes), " minutes, ",
                f.longest.name, " on ", f.longest.date, line_end);
  st.write_file(kBulletinFile, s.white, " First call on record: ", f.first.date, " ", f.first.time,
                ", ", f.first.name, line_end);
}

}  // namespace norvane
