// The scan's fast filter: the positions of a line where one of the marker
// table's two-byte pairs starts ("(" with any digit for the speeds), and a
// few other pairs that share their nibbles, which the confirmation turns
// down. One portable form and, on x86, an SSE4.1 and an AVX2 form chosen at
// run time; they flag the same positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace norvane {

// A form of the filter: `starts(p)` has bit k set when a pair starts at
// p[k], for k below `width`; it reads p[0] to p[width].
struct PairFilter {
  const char* name;
  std::size_t width;
  uint32_t (*starts)(const unsigned char* p);
  // The same over a span of n bytes, from 2 to 65 (a log record in one
  // call): bit k set when a pair starts at p[k], for k + 1 < n. Reads p[0]
  // to p[n - 1] only.
  uint64_t (*span_starts)(const unsigned char* p, std::size_t n);
};

// The longest span of span_starts.
inline constexpr std::size_t kLongestSpan = 65;

// The portable form, for any processor.
const PairFilter& portable_pair_filter();

// Every form this processor runs, the portable one first.
std::span<const PairFilter* const> pair_filters();

// The widest form this processor runs, chosen once.
const PairFilter& best_pair_filter();

}  // namespace norvane
