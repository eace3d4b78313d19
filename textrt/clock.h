// The clock seam: the real local clock, or a fixed one for tests.
#pragma once

#include <string>
#include <string_view>

namespace textrt {

struct ClockReading {
  int year, month, day;
  int hour, minute, second, hundredths;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockReading now() = 0;
};

class LocalClock : public Clock {
 public:
  ClockReading now() override;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(ClockReading reading) : reading_(reading) {}
  ClockReading now() override { return reading_; }
  void set(ClockReading reading) { reading_ = reading; }

 private:
  ClockReading reading_;
};

// "mm-dd-yyyy".
std::string format_today(const ClockReading& r);
// The "mm-dd-yy" form of a "mm-dd-yyyy" text such as today_text's: its first
// two characters, "-", characters 4 and 5, "-", its last two characters.
std::string short_date(std::string_view mm_dd_yyyy);
// "hh:mm:ss", the hundredths rounding the seconds (50 or more add one); the
// hour is not wrapped, so 23:59:59.50 gives "24:00:00".
std::string format_time(const ClockReading& r);

}  // namespace textrt
