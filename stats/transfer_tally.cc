#include "stats/transfer_tally.h"

#include "stats/status_screen.h"
#include "textrt/statements.h"

namespace norvane {

namespace {

void add_to_average(Single rate, Single& count, Single& sum, Single& avg) {
  count += 1;
  sum = textrt::store(static_cast<double>(sum) + rate);
  avg = textrt::floor_value(textrt::divide(sum, count));
}

// The 1200 and 2400 classes: a rate below the class's bound counts.
void take_rate(Single rate, Single bound, Single& max, Single& count, Single& sum, Single& avg) {
  if (rate > max && rate < bound) max = rate;
  if (rate < bound) add_to_average(rate, count, sum, avg);
}

}  // namespace

// Only reading the rate can fail (a number beyond the Single range): every
// rate that is counted lies below 2200, so the sums and averages stay in
// range and no count is 0 when it divides.
void tally_transfer(StatsRun& run) {
  textrt::Statements st(run.rt);
  const Text& line = run.scan.log_line;
  TransferState& t = run.transfers;
  RateStats& r = t.rates;
  Single& speed_class = run.scan.speed_class;
  const int p = textrt::text_find(line, "CPS=");
  t.rate_text = textrt::text_mid(line, p + 4, 4);
  st.let(t.rate, [&] { return textrt::parse_number(t.rate_text); });
  show_transfer_line(run);
  if (t.rate == 0) return;
  if (t.rate > 800) speed_class = 9600;
  if (speed_class == 1200) take_rate(t.rate, 150, r.max_1200, r.count_1200, r.sum_1200, r.avg_1200);
  if (speed_class == 2400) take_rate(t.rate, 270, r.max_2400, r.count_2400, r.sum_2400, r.avg_2400);
  if (speed_class == 9600) {
    if (t.rate > r.max_9600 && t.rate < 1200) r.max_9600 = t.rate;
    if (t.rate > r.max_14400 && t.rate < 2200) r.max_14400 = t.rate;
    if (t.rate > 600 && t.rate < 2200) {
      if (t.rate < 1200) {
        add_to_average(t.rate, r.count_9600, r.sum_9600, r.avg_9600);
      } else {
        add_to_average(t.rate, r.count_14400, r.sum_14400, r.avg_14400);
      }
    }
  }
  show_transfer_panel(run);
  speed_class = 0;
  t.transfer_seen = 1;
}

}  // namespace norvane
