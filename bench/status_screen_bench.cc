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
    // The fixed parts of the screen are drawn once here, outside the timed loops, so that these
    // measure the refreshes alone.
    rt.clear_screen();
    draw_status_screen(run);
    run.transfers.rate_text = "1877";
    norvane::RateStats& r = run.transfers.rates;
    r[norvane::kRate1200] = {.max = 148, .average = 97};
    r[norvane::kRate2400] = {.max = 235, .average = 204};
    r[norvane::kRate9600] = {.max = 1199, .average = 987};
    r[norvane::kRate14400] = {.max = 2199, .average = 1638};
  }
  // Static because the constructor calls it to build rt, before any member exists.
  static textrt::RuntimeOptions options() {
    textrt::RuntimeOptions o;
    o.output = [](std::string_view) {};
    return o;
  }
  // Members are built in the order of declaration, and run is constructed from rt, so rt has to
  // stay first.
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
    // The count changes before each refresh, as it does in a scan, so no pass shows the same
    // number twice in a row.
    p.run.scan.lines_read += 1;
    norvane::show_lines_read(p.run);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowLinesRead);

}  // namespace
