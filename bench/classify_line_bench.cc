// classify_line over the line mix of a generated log, with the status
// screen kept up to date as in a real scan; and the marker search alone.
#include <benchmark/benchmark.h>

#include <string_view>

#include "bench/sample_log.h"
#include "stats/log_scan.h"
#include "textrt/runtime.h"

namespace {

// The log is generated on the first call and kept for the life of the process, so both benchmarks
// share one set of lines. Each fetches it before its timed loop, which keeps the cost of making 8
// << 20 = 8388608 bytes out of the figures.
const std::vector<std::string>& line_mix() {
  static const std::vector<std::string> lines = bench::split_lines(bench::sample_log(8 << 20));
  return lines;
}

void BM_FindMarkers(benchmark::State& state) {
  const auto& lines = line_mix();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(norvane::find_markers(lines[i]));
    // Wraps by comparison, which spares the timed loop a division. The lines must not be empty,
    // since lines[0] is read before the first test.
    if (++i == lines.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindMarkers);

void BM_ClassifyLine(benchmark::State& state) {
  const auto& lines = line_mix();
  const std::string errors = bench::write_sample_file("", "DOORS.ERR");
  textrt::RuntimeOptions options;
  options.output = [](std::string_view) {};
  textrt::Runtime rt(options);
  norvane::StatsRun run(rt);
  rt.set_error_handler([](int) {});
  rt.clear_screen();
  run.config.node_log = {"CALLER1", "NONE", "NONE"};
  run.config.excluded_door = "QWK";
  const char* doors[] = {"LORD", "TW2002", "MAIL",   "QWK",      "BRE", "USURPER",
                         "SRE",  "FE",     "TRIVIA", "BLACKJCK", "NEWS"};
  // door_count is both the next free index and the total: after the loop it is 11 and the names
  // stand at 0 to 10.
  for (const char* d : doors)
    run.doors.door_names[static_cast<std::size_t>(run.doors.door_count++)] = d;
  rt.open_file(errors, norvane::kErrorFile, textrt::FileMode::Output);
  run.scan.current_node = 1;
  std::size_t i = 0;
  for (auto _ : state) {
    run.scan.log_line = lines[i];
    norvane::classify_line(run);
    if (++i == lines.size()) i = 0;
  }
  // The error file is closed before its folder is deleted below.
  rt.close_all_files();
  state.SetItemsProcessed(state.iterations());
  bench::remove_sample_file(errors);
}
BENCHMARK(BM_ClassifyLine);

}  // namespace
