// The classification of arbitrary log lines. The input is a door list, the
// excluded door's name and the log lines, separated by lines "==" (LF ends
// a line here, so any other byte may stand in a line). After every line the
// counters must still agree with one another, and the trap must be the only
// way a failure shows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "stats/log_scan.h"
#include "stats/run_state.h"

namespace {

using norvane::Single;

// A line ends at LF or at the end of the part, so a final LF adds no empty line, while "a", LF,
// LF, "b" gives three lines with an empty one in the middle. What exceeds kMaxTextLength is
// dropped, not carried into the next line, because start always moves past the LF.
std::vector<std::string> lines_of(const std::string& part) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < part.size()) {
    size_t end = part.find('\n', start);
    if (end == std::string::npos) end = part.size();
    lines.push_back(part.substr(start, std::min<size_t>(end - start, textrt::kMaxTextLength)));
    start = end + 1;
  }
  return lines;
}

bool whole(Single x) { return std::floor(x) == x; }

// Checks one speed class's figures against each other. `bound` is exclusive: with 150, a maximum
// of 149 passes and 150 fails.
void check_rate_class(const char* name, const norvane::RateFigures& f, Single bound) {
  const auto [max, count, sum, avg] = f;
  FUZZ_CHECK(max >= 0 && max < bound, "max_%s is %g", name, static_cast<double>(max));
  FUZZ_CHECK(count >= 0 && whole(count), "count_%s is %g", name, static_cast<double>(count));
  // An empty class must hold zeros throughout, and returning here keeps the check below from
  // dividing by zero.
  if (count == 0) {
    FUZZ_CHECK(sum == 0 && avg == 0, "class %s has a sum without a count", name);
    return;
  }
  // The average is cut down to a whole number, not rounded: a sum of 500 over 3 transfers must
  // give 166. The division is done in double.
  FUZZ_CHECK(avg == std::floor(static_cast<double>(sum) / count), "avg_%s is %g for %g / %g", name,
             static_cast<double>(avg), static_cast<double>(sum), static_cast<double>(count));
}

// Runs after each classified line; `lines` is the number classified so far and sets the upper
// limit for the counters.
void check_totals(const norvane::StatsRun& run, size_t lines) {
  const norvane::CallTotals& t = run.totals;
  // calls_300 is not part of this sum; it only has to pass the range check below.
  FUZZ_CHECK(t.total_calls == t.calls_1200 + t.calls_2400 + t.calls_9600,
             "total_calls %g is not the sum of the speed counts",
             static_cast<double>(t.total_calls));
  // One line may add at most 3 to a counter on average, so after 2 lines none may exceed 6.
  for (Single c :
       {t.total_calls, t.calls_300, t.calls_1200, t.calls_2400, t.calls_9600, t.bulletins_read,
        t.ansi_selected, t.messages_left, t.sysop_paged, t.doors_entered, t.downloads, t.uploads,
        t.abnormal_logoffs, t.comments_left, t.new_users, t.node_chats})
    FUZZ_CHECK(c >= 0 && whole(c) && c <= 3 * static_cast<double>(lines),
               "a counter holds %g after %zu lines", static_cast<double>(c), lines);
  // The breakdowns by hour, node and door may fall short of their totals, since a line can be
  // counted without being assigned to one of them, but they may not exceed them.
  Single hours = 0;
  for (Single h : run.hours.hour_calls) hours += h;
  FUZZ_CHECK(hours <= t.total_calls, "%g calls by the hour, %g calls", static_cast<double>(hours),
             static_cast<double>(t.total_calls));
  Single nodes = t.node_calls[0] + t.node_calls[1] + t.node_calls[2];
  FUZZ_CHECK(nodes <= t.ansi_selected, "%g node calls, %g (G) lines", static_cast<double>(nodes),
             static_cast<double>(t.ansi_selected));
  Single uses = 0;
  for (Single u : run.doors.door_uses) uses += u;
  FUZZ_CHECK(uses <= t.doors_entered, "%g door uses, %g doors entered", static_cast<double>(uses),
             static_cast<double>(t.doors_entered));
  // This value may be set only while a line is being classified; one left over would reach the
  // next line.
  FUZZ_CHECK(run.scan.hour_pending == 0, "hour_pending survived a line");
  Single s = run.scan.speed_class;
  // Unlike hour_pending, the speed class may stay set between lines, but only to one of these
  // values; 300 is not among them.
  FUZZ_CHECK(s == 0 || s == 1200 || s == 2400 || s == 9600, "speed_class %g",
             static_cast<double>(s));
  const norvane::RateStats& r = run.transfers.rates;
  check_rate_class("1200", r[norvane::kRate1200], 150);
  check_rate_class("2400", r[norvane::kRate2400], 270);
  check_rate_class("9600", r[norvane::kRate9600], 1200);
  check_rate_class("14400", r[norvane::kRate14400], 2200);
  textrt::Runtime& rt = run.rt;
  FUZZ_CHECK(rt.console().row() >= 1 && rt.console().row() <= 24 && rt.console().column() >= 1 &&
                 rt.console().column() <= 81,
             "cursor at %d,%d", rt.console().row(), rt.console().column());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzzing::split_parts(data, size, "\n==\n", 3);
  textrt::Runtime rt(fuzzing::quiet_options({"CONFIG.TXT"}, {1993, 12, 21, 10, 35, 0, 0}));
  norvane::StatsRun run(rt);
  int failures = 0;
  // The handler only counts, so the loop can go on to the next line after a failure.
  rt.set_error_handler([&](int) { ++failures; });
  std::vector<std::string> doors = lines_of(parts[0]);
  // Names beyond kMaxDoors are left out, and door_count below is capped in the same way so that it
  // matches the entries filled.
  for (size_t d = 0; d < doors.size() && d < norvane::kMaxDoors; ++d)
    run.doors.door_names[d] = doors[d];
  run.doors.door_count = static_cast<Single>(std::min<size_t>(doors.size(), norvane::kMaxDoors));
  run.config.excluded_door = parts[1];
  run.config.node_log = {"CALLER1", "CALLER2", "CALLER3"};
  run.config.graph_scale = 10;
  run.scan.current_node = 1;
  rt.clear_screen();

  std::vector<std::string> lines = lines_of(parts[2]);
  // The same run state serves all lines, so the totals build up and what one line leaves behind
  // can affect the next.
  for (size_t i = 0; i < lines.size(); ++i) {
    run.scan.log_line = lines[i];
    int before = failures;
    rt.step([&] { norvane::classify_line(run); });
    FUZZ_CHECK(run.scan.log_line == lines[i], "classify_line changed log_line");
    // `failures` grows over the whole input, so the difference gives this line's share.
    FUZZ_CHECK(failures - before <= 8, "one line raised %d failures", failures - before);
    check_totals(run, i + 1);
  }
  return 0;
}
