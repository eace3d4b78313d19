#include "trim/log_dating.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/fault_host.h"
#include "textrt/runtime.h"

namespace kesti::testing {
namespace {

struct DayCase {
  int month, day, year;
  Single expected;
};

TEST(DayNumber, CountsFrom1990WithoutLeapDays) {
  const DayCase cases[] = {
      {1, 1, 90, 1},       // the first day counts 1
      {12, 21, 93, 1450},  // 1095 + 334 + 21
      {11, 20, 93, 1419},  // 1095 + 304 + 20: 31 days before 12-21-93
      {3, 2, 96, 2251},    // 2190 + 59 + 2
      {1, 31, 96, 2221},   // 30 days before 03-02-96, although the calendar counts 31
      {2, 28, 92, 789},    // 730 + 31 + 28
      {3, 1, 92, 790},     // the next day: no 29 February
      {12, 31, 99, 3650},  // 3285 + 334 + 31
      {1, 15, 0, -32835},  // year 00 lies before 1990
  };
  for (const DayCase& c : cases) {
    Single offset = 0;
    look_up_month(static_cast<Single>(c.month), offset);
    EXPECT_EQ(day_number(static_cast<Single>(c.year), offset, static_cast<Single>(c.day)),
              c.expected)
        << c.month << "-" << c.day << "-" << c.year;
  }
}

TEST(MonthLookup, KeepsTheLastValidOffsetForOtherNumbers) {
  const struct {
    Single month;
    Single expected;
  } cases[] = {{1, 0}, {2, 31}, {12, 334}, {0, 90}, {13, 90}, {2.5f, 90}, {-4, 90}};
  for (const auto& c : cases) {
    Single offset = 90;  // left by an April date
    look_up_month(c.month, offset);
    EXPECT_EQ(offset, c.expected) << "month " << c.month;
  }
}

TEST(DateLine, IsTwoDashesAtColumnsThreeAndSix) {
  EXPECT_TRUE(is_date_line("12-21-93"));
  EXPECT_TRUE(is_date_line("ab-cd-xy"));
  EXPECT_TRUE(is_date_line("12-21-"));
  EXPECT_FALSE(is_date_line("12-21"));
  EXPECT_FALSE(is_date_line("12/21/93"));
  EXPECT_FALSE(is_date_line("1-21-93 "));
  EXPECT_FALSE(is_date_line(""));
}

struct JudgeCase {
  const char* today_mdy;
  std::vector<const char*> date_fields;  // judged in order; the last one is checked
  Single log_days, today_days, save_flag;
};

TEST(JudgeDateLine, SetsTheSaveFlagByTheThirtyOneDayRule) {
  const JudgeCase cases[] = {
      {"12-21-93", {"11-20-93"}, 1419, 1450, 1},    // exactly one month back
      {"12-21-93", {"11-19-93"}, 1418, 1450, 0},    // older: no decision
      {"12-21-93", {"11-21-93"}, 1420, 1450, 2},    // newer
      {"12-21-93", {"12-21-93"}, 1450, 1450, 2},    // today
      {"03-02-96", {"01-31-96"}, 2221, 2251, 2},    // 30 days by the count
      {"01-15-00", {"12-20-99"}, 3639, -32835, 2},  // year 99 lies after year 00
      // Months 00 and 13 take the offset left by the previous lookup: 0 on
      // the first date line, then today's month.
      {"12-21-93", {"00-21-93"}, 1116, 1450, 0},
      {"12-21-93", {"13-21-93"}, 1116, 1450, 0},
      {"12-21-93", {"11-19-93", "13-21-93"}, 1450, 1450, 2},
      {"12-21-93", {"11-19-93", "00-21-93"}, 1450, 1450, 2},
      {"12-21-93", {"ab-cd-xy"}, -32850, 1450, 0},  // day, month and year read as 0
      {"12-21-93", {"11-20-"}, -32526, 1450, 0},    // no year: 0 - 32850 + 304 + 20
      // Fields other than two digits read as numbers do: blanks are ignored, a
      // letter ends the number.
      {"12-21-93", {" 1-2 -9x"}, -29563, 1450, 0},  // 9 * 365 - 32850 + 0 + 2
      {"12-21-93", {"11-20-9"}, -29241, 1450, 0},   // 9 * 365 - 32850 + 304 + 20
  };
  for (const JudgeCase& c : cases) {
    textrt::Runtime rt(test_support::quiet_options());
    auto run = std::make_unique<TrimRun>();
    run->today_mdy = c.today_mdy;
    for (const char* field : c.date_fields) {
      run->date_field = field;
      judge_date_line(rt, *run);
    }
    std::string label = std::string(c.today_mdy) + " / " + c.date_fields.back();
    EXPECT_EQ(run->log_days, c.log_days) << label;
    EXPECT_EQ(run->today_days, c.today_days) << label;
    EXPECT_EQ(run->save_flag, c.save_flag) << label;
    std::string row5(rt.console().row_bytes(5));
    EXPECT_EQ(row5.substr(0, row5.find_last_not_of(' ') + 1), c.date_fields.back()) << label;
    EXPECT_EQ(rt.console().row(), 6) << label;
  }
}

}  // namespace
}  // namespace kesti::testing
