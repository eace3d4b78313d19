#include "stats/pair_filter.h"

#include <array>
#include <cstring>
#include <iterator>
#include <utility>

#include "stats/log_scan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NORVANE_X86_FILTERS 1
#endif

namespace norvane {

namespace {

// The pairs the filter looks for, grouped by their first byte: the first two
// bytes of each marker, and "(" with any digit for the speeds.
constexpr unsigned char kAnyDigit = 0;

struct PairGroup {
  unsigned char first = 0;
  std::array<unsigned char, 4> seconds{};  // kAnyDigit: any of 0 to 9
  std::size_t count = 0;
};

struct PairGroups {
  std::array<PairGroup, std::size(kMarkers) + 1> groups{};
  std::size_t count = 0;
  constexpr void add(unsigned char first, unsigned char second) {
    std::size_t g = 0;
    while (g < count && groups[g].first != first) ++g;
    if (g == count) groups[count++].first = first;
    PairGroup& group = groups[g];
    for (std::size_t i = 0; i < group.count; ++i) {
      if (group.seconds[i] == second) return;
    }
    group.seconds[group.count++] = second;
  }
};

constexpr PairGroups kPairGroups = [] {
  PairGroups pairs;
  pairs.add('(', kAnyDigit);
  for (const Marker& m : kMarkers) {
    pairs.add(static_cast<unsigned char>(m.text[0]), static_cast<unsigned char>(m.text[1]));
  }
  return pairs;
}();

// --- portable: sixteen bytes compared at once in the compiler's vectors ---

using Block = unsigned char __attribute__((vector_size(16)));

inline Block bytes_equal(Block v, unsigned char c) { return reinterpret_cast<Block>(v == c); }

template <unsigned char Second>
inline Block second_is(Block b, Block digit) {
  if constexpr (Second == kAnyDigit) {
    return digit;
  } else {
    return bytes_equal(b, Second);
  }
}

template <std::size_t G, std::size_t... S>
inline Block group_starts(Block a, Block b, Block digit, std::index_sequence<S...>) {
  constexpr const PairGroup& group = kPairGroups.groups[G];
  return bytes_equal(a, group.first) & (... | second_is<group.seconds[S]>(b, digit));
}

template <std::size_t... G>
inline Block groups_start(Block a, Block b, std::index_sequence<G...>) {
  const Block digit = reinterpret_cast<Block>(b - '0' < 10);
  return (... |
          group_starts<G>(a, b, digit, std::make_index_sequence<kPairGroups.groups[G].count>()));
}

uint32_t portable_starts(const unsigned char* p) {
  Block a;
  Block b;
  std::memcpy(&a, p, sizeof a);
  std::memcpy(&b, p + 1, sizeof b);
  const Block starts = groups_start(a, b, std::make_index_sequence<kPairGroups.count>());
  uint32_t mask = 0;
  for (std::size_t k = 0; k < 16; ++k) mask |= uint32_t{starts[k] != 0} << k;
  return mask;
}

#ifdef NORVANE_X86_FILTERS

// --- SSE4.1 and AVX2: the same comparisons, the flags gathered by movemask.
// Each form's helpers carry its target, so that they are compiled for it and
// inlined into its entry point; the table is unrolled at compile time, as in
// the portable form.

#define NORVANE_SSE4 __attribute__((target("sse4.1"), always_inline)) inline
#define NORVANE_AVX2 __attribute__((target("avx2"), always_inline)) inline

template <unsigned char Second>
NORVANE_SSE4 __m128i sse4_second(__m128i b, __m128i digit) {
  if constexpr (Second == kAnyDigit) {
    return digit;
  } else {
    return _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(Second)));
  }
}

template <std::size_t G, std::size_t... S>
NORVANE_SSE4 __m128i sse4_group(__m128i a, __m128i b, __m128i digit, std::index_sequence<S...>) {
  constexpr const PairGroup& group = kPairGroups.groups[G];
  const __m128i first = _mm_cmpeq_epi8(a, _mm_set1_epi8(static_cast<char>(group.first)));
  __m128i second = _mm_setzero_si128();
  ((second = _mm_or_si128(second, sse4_second<group.seconds[S]>(b, digit))), ...);
  return _mm_and_si128(first, second);
}

template <std::size_t... G>
NORVANE_SSE4 __m128i sse4_groups(__m128i a, __m128i b, std::index_sequence<G...>) {
  const __m128i digit = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(b, _mm_set1_epi8('0')), b),
                                      _mm_cmpeq_epi8(_mm_min_epu8(b, _mm_set1_epi8('9')), b));
  __m128i any = _mm_setzero_si128();
  ((any = _mm_or_si128(
        any, sse4_group<G>(a, b, digit, std::make_index_sequence<kPairGroups.groups[G].count>()))),
   ...);
  return any;
}

__attribute__((target("sse4.1"))) uint32_t sse4_starts(const unsigned char* p) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  const __m128i any = sse4_groups(a, b, std::make_index_sequence<kPairGroups.count>());
  return static_cast<uint32_t>(_mm_movemask_epi8(any));
}

template <unsigned char Second>
NORVANE_AVX2 __m256i avx2_second(__m256i b, __m256i digit) {
  if constexpr (Second == kAnyDigit) {
    return digit;
  } else {
    return _mm256_cmpeq_epi8(b, _mm256_set1_epi8(static_cast<char>(Second)));
  }
}

template <std::size_t G, std::size_t... S>
NORVANE_AVX2 __m256i avx2_group(__m256i a, __m256i b, __m256i digit, std::index_sequence<S...>) {
  constexpr const PairGroup& group = kPairGroups.groups[G];
  const __m256i first = _mm256_cmpeq_epi8(a, _mm256_set1_epi8(static_cast<char>(group.first)));
  __m256i second = _mm256_setzero_si256();
  ((second = _mm256_or_si256(second, avx2_second<group.seconds[S]>(b, digit))), ...);
  return _mm256_and_si256(first, second);
}

template <std::size_t... G>
NORVANE_AVX2 __m256i avx2_groups(__m256i a, __m256i b, std::index_sequence<G...>) {
  const __m256i digit =
      _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(b, _mm256_set1_epi8('0')), b),
                       _mm256_cmpeq_epi8(_mm256_min_epu8(b, _mm256_set1_epi8('9')), b));
  __m256i any = _mm256_setzero_si256();
  ((any = _mm256_or_si256(
        any, avx2_group<G>(a, b, digit, std::make_index_sequence<kPairGroups.groups[G].count>()))),
   ...);
  return any;
}

__attribute__((target("avx2"))) uint32_t avx2_starts(const unsigned char* p) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  const __m256i any = avx2_groups(a, b, std::make_index_sequence<kPairGroups.count>());
  return static_cast<uint32_t>(_mm256_movemask_epi8(any));
}

#endif

constexpr PairFilter kPortable = {"portable", 16, portable_starts};
#ifdef NORVANE_X86_FILTERS
constexpr PairFilter kSse4 = {"sse4.1", 16, sse4_starts};
constexpr PairFilter kAvx2 = {"avx2", 32, avx2_starts};
#endif

struct Available {
  std::array<const PairFilter*, 3> filters{};
  std::size_t count = 0;
};

const Available& available() {
  static const Available forms = [] {
    Available a;
    a.filters[a.count++] = &kPortable;
#ifdef NORVANE_X86_FILTERS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse4.1")) a.filters[a.count++] = &kSse4;
    if (__builtin_cpu_supports("avx2")) a.filters[a.count++] = &kAvx2;
#endif
    return a;
  }();
  return forms;
}

}  // namespace

const PairFilter& portable_pair_filter() { return kPortable; }

std::span<const PairFilter* const> pair_filters() {
  const Available& a = available();
  return {a.filters.data(), a.count};
}

const PairFilter& best_pair_filter() {
  static const PairFilter& best = *pair_filters().back();
  return best;
}

}  // namespace norvane
