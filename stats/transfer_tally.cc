#include "stats/transfer_tally.h"

#include "stats/rate_classes.h"
#include "stats/status_screen.h"
#include "textrt/statements.h"

namespace norvane {

namespace {

void add_to_average(Single rate, RateFigures& f) {
  f.count += 1;
  f.sum = textrt::store(static_cast<double>(f.sum) + rate);
  f.average = textrt::floor_value(textrt::divide(f.sum, f.count));
}

// The 1200 and 2400 classes: a rate below the class's bound counts.
void take_rate(Single rate, RateStats& r, RateClassIndex k) {
  const Single bound = kRateClasses[k].below;
  if (rate > r[k].max && rate < bound) r[k].max = rate;
  if (rate < bound) add_to_average(rate, r[k]);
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
  if (speed_class == 1200) take_rate(t.rate, r, kRate1200);
  if (speed_class == 2400) take_rate(t.rate, r, kRate2400);
  if (speed_class == 9600) {
    // The calls of 9600 and above: each maximum below its class's bound, the
    // average of the rates above 600 in the class they fall in.
    RateFigures& slow = r[kRate9600];
    RateFigures& fast = r[kRate14400];
    const Single slow_bound = kRateClasses[kRate9600].below;
    const Single fast_bound = kRateClasses[kRate14400].below;
    if (t.rate > slow.max && t.rate < slow_bound) slow.max = t.rate;
    if (t.rate > fast.max && t.rate < fast_bound) fast.max = t.rate;
    if (t.rate > 600 && t.rate < fast_bound)
      add_to_average(t.rate, t.rate < slow_bound ? slow : fast);
  }
  show_transfer_panel(run);
  speed_class = 0;
  t.transfer_seen = 1;
}

}  // namespace norvane
