#include "stats/hour_tally.h"

#include "stats/status_screen.h"

namespace norvane {

void tally_hour(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  const Text& line = run.scan.log_line;
  HourTally& h = run.hours;
  int start = 0;
  Single hour = 0;
  int bucket = 0;
  rt.step([&] { rt.set_cursor(23, 40); });
  rt.step([&] { start = textrt::text_find(line, ":") - 2; });
  rt.step([&] { rt.set_color(kWhite, kBlue); });
  rt.step([&] { h.call_time = textrt::text_mid(line, start, 5); });
  show_call_time(run);
  rt.step([&] { hour = textrt::parse_number(std::string_view(h.call_time).substr(0, 2)); });
  rt.step([&] { bucket = textrt::whole_number(hour + 1.0); });
  rt.step([&] {
    if (bucket < 0 || bucket > 255) textrt::raise_error(textrt::kIllegalFunctionCall);
    if (bucket >= 1 && bucket <= 24) h.hour_calls[bucket - 1] += 1;
  });
  rt.step([&] { rt.set_color(kWhite, kBlack); });
}

}  // namespace norvane
