#include "stats/hour_tally.h"

#include "stats/status_screen.h"
#include "textrt/statements.h"

namespace norvane {

namespace {

// The choice by bucket b: hour b - 1 for b from 1 to 24, nothing for 0 or 25
// to 255; beyond those the choice fails (5) and counts nothing.
void count_in_bucket(HourTally& h, int bucket) {
  if (bucket < 0 || bucket > 255) textrt::raise_error(textrt::kIllegalFunctionCall);
  if (bucket >= 1 && bucket <= 24) h.hour_calls[bucket - 1] += 1;
}

}  // namespace

void tally_hour(StatsRun& run) {
  textrt::Statements st(run.rt);
  const Text& line = run.scan.log_line;
  HourTally& h = run.hours;
  st.set_cursor(23, 40);
  const int start = textrt::text_find(line, ":") - 2;
  st.set_color(kWhite, kBlue);
  // Before position 1 the time cannot be taken: the previous one stays.
  st.let(h.call_time, [&] { return textrt::text_mid(line, start, 5); });
  show_call_time(run);
  // Two characters read as a number between -9 and 99, a bucket in range.
  const Single hour = textrt::parse_number(std::string_view(h.call_time).substr(0, 2));
  const int bucket = textrt::whole_number(hour + 1.0);
  st.step([&] { count_in_bucket(h, bucket); });
  st.set_color(kWhite, kBlack);
}

}  // namespace norvane
