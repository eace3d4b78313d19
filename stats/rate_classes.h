// The transfer-rate classes: one row each, read by the tally, the status
// screen's transfer panel, the summary bulletin and the JSON report.
#pragma once

#include <string_view>

#include "stats/run_state.h"

namespace norvane {

struct RateClass {
  int speed;                            // the class's name: 1200, 2400, 9600 or 14400
  Single below;                         // every rate the class holds lies below it
  std::string_view label;               // before each figure on the panel and in the summary
  Text BulletinStyle::*colour;          // the summary's colour for the class
  int panel_row;                        // the panel row of the maximum; the average's is the next
  std::string_view panel_average_unit;  // after the average on the panel
};

inline constexpr RateClass kRateClasses[kRateClassCount] = {
    {1200, 150, " 1200 Baud-", &BulletinStyle::red, 10, " cps avg"},
    {2400, 270, " 2400 Baud-", &BulletinStyle::white, 13, " cps avg"},
    {9600, 1200, " 9600 Baud-", &BulletinStyle::yellow, 16, " cps avg "},
    {14400, 2200, "14400 Baud-", &BulletinStyle::green, 19, " cps avg "},
};

}  // namespace norvane
