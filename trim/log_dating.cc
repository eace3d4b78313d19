#include "trim/log_dating.h"

#include <array>

#include "textrt/statements.h"

namespace kesti {

using textrt::line_end;
using textrt::parse_number;
using textrt::store;

namespace {

constexpr std::array<int, 12> kMonthStartDays = {0,   31,  59,  90,  120, 151,
                                                 181, 212, 243, 273, 304, 334};

// The number a date field reads as. Two digits, as nearly every field is, are
// read directly; anything else as parse_number reads it.
Single field_number(std::string_view field) {
  if (field.size() == 2 && textrt::is_digit(field[0]) && textrt::is_digit(field[1])) {
    return static_cast<Single>((field[0] - '0') * 10 + (field[1] - '0'));
  }
  return parse_number(field);
}

// Characters start.. start+1 of t (1-based), fewer at its end: text_mid's
// bytes, without making a text.
std::string_view field_at(std::string_view t, std::size_t start) {
  return start - 1 < t.size() ? t.substr(start - 1, 2) : std::string_view();
}

}  // namespace

int month_start_days(int month) { return kMonthStartDays[month - 1]; }

void look_up_month(Single month, Single& month_offset) {
  for (int m = 1; m <= 12; ++m) {
    if (month == static_cast<Single>(m)) {
      month_offset = static_cast<Single>(month_start_days(m));
      return;
    }
  }
}

Single day_number(Single year, Single month_offset, Single day) {
  return store(double{year} * 365 - 32850 + month_offset + day);
}

void judge_date_line(textrt::Runtime& rt, TrimRun& run) {
  textrt::Statements st(rt);
  st.set_cursor(5, 1);
  st.write_text(run.date_field, line_end);
  count_days(run);
}

void count_days(TrimRun& run) {
  // Fields of at most two characters keep every number far inside the Single
  // range.
  const Single log_day = field_number(field_at(run.date_field, 4));
  const Single log_month = field_number(field_at(run.date_field, 1));
  const Single log_year = field_number(field_at(run.date_field, 7));
  const Single today_day = field_number(field_at(run.today_mdy, 4));
  const Single today_month = field_number(field_at(run.today_mdy, 1));
  const Single today_year = field_number(field_at(run.today_mdy, 7));
  look_up_month(log_month, run.month_offset);
  run.log_days = day_number(log_year, run.month_offset, log_day);
  look_up_month(today_month, run.month_offset);
  run.today_days = day_number(today_year, run.month_offset, today_day);
  const double back = double{run.today_days} - run.log_days;
  if (back < kMonthDays) run.save_flag = 2;
  if (back == kMonthDays) run.save_flag = 1;
}

}  // namespace kesti
