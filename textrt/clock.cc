/*
 * Reads the machine's local time into a ClockReading and formats such readings, or date texts, as
 * short fixed-order texts.
 */
#include "textrt/clock.h"

#include <time.h>

#include <cstdio>

#include "textrt/text.h"

namespace textrt {

ClockReading LocalClock::now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // tm counts years from 1900 and months from 0; the nanoseconds are cut, not rounded, to
  // hundredths 0..99.
  return ClockReading{local.tm_year + 1900,
                      local.tm_mon + 1,
                      local.tm_mday,
                      local.tm_hour,
                      local.tm_min,
                      local.tm_sec,
                      static_cast<int>(ts.tv_nsec / 10'000'000)};
}

std::string format_today(const ClockReading& r) {
  char out[48];
  std::snprintf(out, sizeof out, "%02d-%02d-%04d", r.month % 100, r.day % 100, r.year % 10000);
  return out;
}

std::string format_time(const ClockReading& r) {
  int hour = r.hour;
  int minute = r.minute;
  // 10:59:59.50 gives second 60, which becomes 0 and makes minute 60, which becomes 0 and makes
  // hour 11: "11:00:00".
  int second = r.second + (r.hundredths >= 50 ? 1 : 0);
  if (second >= 60) {
    second -= 60;
    ++minute;
  }
  if (minute >= 60) {
    minute -= 60;
    ++hour;
  }
  char out[48];
  std::snprintf(out, sizeof out, "%02d:%02d:%02d", hour % 100, minute, second);
  return out;
}

std::string short_date(std::string_view mm_dd_yyyy) {
  return text_left(mm_dd_yyyy, 2) + "-" + text_mid(mm_dd_yyyy, 4, 2) + "-" +
         text_right(mm_dd_yyyy, 2);
}

}  // namespace textrt
