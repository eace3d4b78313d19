// The printed form of numbers: counters (whole numbers) and averages and
// rates (fractions), through the allocating and the buffer forms.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include "textrt/number_text.h"

namespace {

constexpr std::size_t kValues = 4096;

// Counters as a run shows them: small ones most often, some in the millions.
std::array<textrt::Single, kValues> whole_numbers() {
  std::array<textrt::Single, kValues> v{};
  for (std::size_t i = 0; i < kValues; ++i) {
    std::size_t scale = i % 4 == 0 ? 1000003 : (i % 4 == 1 ? 997 : (i % 4 == 2 ? 31 : 1));
    v[i] = static_cast<textrt::Single>((i * scale) % 16777216);
  }
  return v;
}

// Quotients such as minutes per call and mean transfer rates.
std::array<textrt::Single, kValues> fractions() {
  std::array<textrt::Single, kValues> v{};
  for (std::size_t i = 0; i < kValues; ++i) {
    double sum = static_cast<double>(i * 7919 % 500000 + 1);
    double count = static_cast<double>(i % 97 + 3);
    v[i] = static_cast<textrt::Single>(sum / count);
  }
  return v;
}

using Values = std::array<textrt::Single, kValues>;

// number_text, which returns a text.
void BM_NumberText(benchmark::State& state, Values (*make)()) {
  const Values values = make();
  std::size_t i = 0;
  for (auto _ : state) {
    textrt::Text t = textrt::number_text(values[i++ % kValues]);
    benchmark::DoNotOptimize(t);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_NumberText, Whole, whole_numbers);
BENCHMARK_CAPTURE(BM_NumberText, Fraction, fractions);

// format_number, which writes into a buffer, as the console and files do.
void BM_FormatNumber(benchmark::State& state, Values (*make)()) {
  const Values values = make();
  char out[textrt::kNumberTextMax];
  std::size_t i = 0;
  for (auto _ : state) {
    std::size_t n = textrt::format_number(values[i++ % kValues], out);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_FormatNumber, Whole, whole_numbers);
BENCHMARK_CAPTURE(BM_FormatNumber, Fraction, fractions);

}  // namespace
