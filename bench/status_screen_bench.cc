// The status screen refreshes that a scan repeats most: the line count of
// every line and the transfer panel of every transfer line.
#include <benchmark/benchmark.h>

#include <string_view>

#include "stats/run_state.h"
#include "stats/status_screen.h"
#include "textrt/runtime.h"

namespace {

struct PanelRun {
  PanelRun() : rt(options()), run(rt) {
    rt.clear_screen();
    draw_status_screen(run);
    run.transfers.rate_text = "1877";
    norvane::RateStats& r = run.transfers.rates;
    r.max_1200 = 148;
    r.avg_1200 = 97;
    r.max_2400 = 235;
    r.avg_2400 = 204;
    r.max_9600 = 1199;
    r.avg_9600 = 987;
    r.max_14400 = 2199;
    r.avg_14400 = 1638;
  }
  static textrt::RuntimeOptions options() {
    textrt::RuntimeOptions o;
    o.output = [](std::string_view) {};
    return o;
  }
  textrt::Runtime rt;
  norvane::StatsRun run;
};

void BM_ShowTransferPanel(benchmark::State& state) {
  PanelRun p;
  for (auto _ : state) norvane::show_transfer_panel(p.run);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowTransferPanel);

void BM_ShowLinesRead(benchmark::State& state) {
  PanelRun p;
  for (auto _ : state) {
    p.run.scan.lines_read += 1;
    norvane::show_lines_read(p.run);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowLinesRead);

}  // namespace
