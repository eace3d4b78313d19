/*
 * Checks how a clock reading becomes the time and date texts. Literal readings go straight to the
 * formatting functions; a runtime given a fixed clock then shows the same rules in its own texts,
 * and the machine's clock is held only to ranges, since its value changes between runs.
 */
#include "textrt/clock.h"

#include <gtest/gtest.h>

#include <memory>

#include "runtime_test_support.h"

namespace textrt::testing {
namespace {

using textrt::ClockReading;

TEST(ClockTest, TimeIsRoundedByTheHundredthsAndTheHourNotWrapped) {
  struct Case {
    ClockReading at;
    const char* text;
  };
  // 49 hundredths are dropped and 50 carry, so 9:05:59.50 carries through the seconds into
  // 09:06:00. The carry ends at the hour, hence 24:00:00.
  const Case cases[] = {
      {{1993, 12, 21, 9, 5, 7, 49}, "09:05:07"},    {{1993, 12, 21, 9, 5, 7, 50}, "09:05:08"},
      {{1993, 12, 21, 9, 5, 59, 50}, "09:06:00"},   {{1993, 12, 21, 9, 59, 59, 99}, "10:00:00"},
      {{1993, 12, 21, 23, 59, 59, 50}, "24:00:00"}, {{1993, 12, 21, 0, 0, 0, 0}, "00:00:00"},
      {{1993, 12, 21, 13, 30, 0, 0}, "13:30:00"},
  };
  for (const Case& k : cases) EXPECT_EQ(textrt::format_time(k.at), k.text) << k.text;
}

TEST(ClockTest, DateIsMonthDayYear) {
  EXPECT_EQ(textrt::format_today({1993, 12, 21, 9, 0, 0, 0}), "12-21-1993");
  EXPECT_EQ(textrt::format_today({2026, 1, 5, 23, 59, 59, 99}), "01-05-2026");
  EXPECT_EQ(textrt::short_date("12-21-1993"), "12-21-93");
  EXPECT_EQ(textrt::short_date("01-05-2026"), "01-05-26");
}

TEST(ClockTest, RuntimeReadsTheInjectedClock) {
  auto clock = std::make_shared<textrt::FixedClock>(ClockReading{1994, 3, 7, 23, 59, 59, 50});
  textrt::RuntimeOptions options;
  options.clock = clock;
  CapturedRuntime cr(false, options);
  EXPECT_EQ(cr.rt->today_text(), "03-07-1994");
  EXPECT_EQ(cr.rt->time_text(), "24:00:00");
  // The test shares ownership of the clock with the options, so this change reaches the runtime
  // already built.
  clock->set({1994, 3, 8, 0, 0, 1, 0});
  EXPECT_EQ(cr.rt->today_text(), "03-08-1994");
  EXPECT_EQ(cr.rt->time_text(), "00:00:01");
}

TEST(ClockTest, LocalClockGivesAPlausibleReading) {
  ClockReading r = textrt::LocalClock().now();
  EXPECT_GE(r.year, 2020);
  EXPECT_TRUE(r.month >= 1 && r.month <= 12 && r.day >= 1 && r.day <= 31);
  EXPECT_TRUE(r.hour >= 0 && r.hour <= 23 && r.minute >= 0 && r.minute <= 59);
  EXPECT_TRUE(r.hundredths >= 0 && r.hundredths <= 99);
}

}  // namespace
}  // namespace textrt::testing
