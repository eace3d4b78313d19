// read_line over a large callers log held in the page cache: the loop of the
// scan without the classification.
#include <benchmark/benchmark.h>

#include <string_view>

#include "bench/sample_log.h"
#include "textrt/runtime.h"

namespace {

void BM_ReadLine(benchmark::State& state) {
  const std::string log = bench::sample_log(static_cast<uint64_t>(state.range(0)) << 20);
  const std::string path = bench::write_sample_file(log, "CALLER1");
  textrt::RuntimeOptions options;
  options.output = [](std::string_view) {};
  textrt::Runtime rt(options);
  int64_t lines = 0;
  for (auto _ : state) {
    rt.open_file(path, 1, textrt::FileMode::Input);
    textrt::Text line;
    while (!rt.at_end(1)) {
      rt.read_line(1, line);
      benchmark::DoNotOptimize(line.data());
      ++lines;
    }
    rt.close_file({1});
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(log.size()));
  state.counters["lines"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
  bench::remove_sample_file(path);
}
BENCHMARK(BM_ReadLine)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
