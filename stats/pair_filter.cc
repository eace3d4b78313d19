#include "stats/pair_filter.h"

#include <array>
#include <cstring>
#include <iterator>
#include <string_view>

#include "stats/log_scan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NORVANE_X86_FILTERS 1
#endif

namespace norvane {

namespace {

// The pairs the filter looks for, in eight buckets: a bucket flags a pair
// when its first byte's two nibbles are among those of the bucket's first
// bytes, and its second byte's among those of its second bytes. That is one
// table look-up per nibble (a byte shuffle in the vector forms); a bucket
// whose bytes do not make a whole grid of nibbles flags a few other pairs
// too, which the confirmation turns down. Every marker's first two bytes
// must be in one bucket, and "(" with every digit.
struct PairBucket {
  std::string_view firsts;
  std::string_view seconds;
};

constexpr PairBucket kBuckets[] = {
    {"(", "0123456789"},                // the connect speeds
    {"(", "DGU"},                       // also "(E", "(T", "(W"
    {"M", "ei"},         {"CNS", "o"},  // also "^o"
    {"N", "E"},          {"AO", "bp"},  // also "Ap", "Ar", "A`", "Ob", "Or", "O`"
    {"B", "u"},          {"u", "s"},
};
static_assert(std::size(kBuckets) <= 8, "one bit of a byte per bucket");

constexpr bool bucket_holds(unsigned char first, unsigned char second) {
  for (const PairBucket& b : kBuckets) {
    if (b.firsts.find(static_cast<char>(first)) != std::string_view::npos &&
        b.seconds.find(static_cast<char>(second)) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

constexpr bool buckets_hold_every_pair() {
  for (const Marker& m : kMarkers) {
    if (!bucket_holds(static_cast<unsigned char>(m.text[0]), static_cast<unsigned char>(m.text[1])))
      return false;
  }
  for (char digit = '0'; digit <= '9'; ++digit) {
    if (!bucket_holds('(', static_cast<unsigned char>(digit))) return false;
  }
  return true;
}
static_assert(buckets_hold_every_pair());

// Per nibble value, the buckets that have it: the low and the high nibbles of
// the first bytes, then of the second bytes. Only bytes below 0x80 are in a
// bucket, so a high nibble of 8 or more has none: the byte shuffles, which
// give 0 for an index with its top bit set, need no mask for the low nibble.
struct NibbleTables {
  std::array<uint8_t, 16> first_low{}, first_high{}, second_low{}, second_high{};
};

constexpr NibbleTables kNibbles = [] {
  NibbleTables t;
  for (std::size_t j = 0; j < std::size(kBuckets); ++j) {
    const auto bit = static_cast<uint8_t>(1u << j);
    for (char c : kBuckets[j].firsts) {
      t.first_low[static_cast<unsigned char>(c) & 15] |= bit;
      t.first_high[static_cast<unsigned char>(c) >> 4] |= bit;
    }
    for (char c : kBuckets[j].seconds) {
      t.second_low[static_cast<unsigned char>(c) & 15] |= bit;
      t.second_high[static_cast<unsigned char>(c) >> 4] |= bit;
    }
  }
  return t;
}();

constexpr bool only_low_bytes() {
  for (const PairBucket& b : kBuckets) {
    for (char c : b.firsts) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    for (char c : b.seconds) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
  }
  return true;
}
static_assert(only_low_bytes());

// --- portable: the same look-ups, one byte at a time from tables of 256 ---

struct ByteTables {
  std::array<uint8_t, 256> first{}, second{};
};

constexpr ByteTables kByteTables = [] {
  ByteTables t;
  for (std::size_t c = 0; c < 256; ++c) {
    t.first[c] = kNibbles.first_low[c & 15] & kNibbles.first_high[c >> 4];
    t.second[c] = kNibbles.second_low[c & 15] & kNibbles.second_high[c >> 4];
  }
  return t;
}();

uint32_t portable_starts(const unsigned char* p) {
  uint32_t mask = 0;
  for (std::size_t k = 0; k < 16; ++k) {
    mask |= uint32_t{(kByteTables.first[p[k]] & kByteTables.second[p[k + 1]]) != 0} << k;
  }
  return mask;
}

#ifdef NORVANE_X86_FILTERS

// --- SSE4.1 and AVX2: the nibble look-ups as byte shuffles, the flags
// gathered by movemask. Each form's helpers carry its target, so that they
// are compiled for it and inlined into its entry point. ---

#define NORVANE_SSE4 __attribute__((target("sse4.1"), always_inline)) inline
#define NORVANE_AVX2 __attribute__((target("avx2"), always_inline)) inline

NORVANE_SSE4 __m128i sse4_table(const std::array<uint8_t, 16>& t) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
}

NORVANE_AVX2 __m256i avx2_table(const std::array<uint8_t, 16>& t) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data())));
}

__attribute__((target("sse4.1"))) uint32_t sse4_starts(const unsigned char* p) {
  const __m128i nibble = _mm_set1_epi8(15);
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  const __m128i first =
      _mm_and_si128(_mm_shuffle_epi8(sse4_table(kNibbles.first_low), a),
                    _mm_shuffle_epi8(sse4_table(kNibbles.first_high),
                                     _mm_and_si128(_mm_srli_epi16(a, 4), nibble)));
  const __m128i second =
      _mm_and_si128(_mm_shuffle_epi8(sse4_table(kNibbles.second_low), b),
                    _mm_shuffle_epi8(sse4_table(kNibbles.second_high),
                                     _mm_and_si128(_mm_srli_epi16(b, 4), nibble)));
  const __m128i none = _mm_cmpeq_epi8(_mm_and_si128(first, second), _mm_setzero_si128());
  return ~static_cast<uint32_t>(_mm_movemask_epi8(none)) & 0xffff;
}

__attribute__((target("avx2"))) uint32_t avx2_starts(const unsigned char* p) {
  const __m256i nibble = _mm256_set1_epi8(15);
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  const __m256i first =
      _mm256_and_si256(_mm256_shuffle_epi8(avx2_table(kNibbles.first_low), a),
                       _mm256_shuffle_epi8(avx2_table(kNibbles.first_high),
                                           _mm256_and_si256(_mm256_srli_epi16(a, 4), nibble)));
  const __m256i second =
      _mm256_and_si256(_mm256_shuffle_epi8(avx2_table(kNibbles.second_low), b),
                       _mm256_shuffle_epi8(avx2_table(kNibbles.second_high),
                                           _mm256_and_si256(_mm256_srli_epi16(b, 4), nibble)));
  const __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(first, second), _mm256_setzero_si256());
  return ~static_cast<uint32_t>(_mm256_movemask_epi8(none));
}

#endif

// A span by blocks of a form: whole blocks, then one block that ends where
// the span does, overlapping the one before it; a span shorter than a block
// is copied and padded with NULs, which no pair holds. Inlined into each
// form's span function, so that its block is compiled for the form's target.
template <std::size_t Width, uint32_t (*Block)(const unsigned char*)>
__attribute__((always_inline)) inline uint64_t span_by_blocks(const unsigned char* p,
                                                              std::size_t n) {
  if (n < Width + 1) {
    unsigned char padded[Width + 1] = {};
    std::memcpy(padded, p, n);
    return Block(padded) & ((uint64_t{1} << (n - 1)) - 1);
  }
  uint64_t starts = 0;
  std::size_t at = 0;
  for (; at + 2 * Width + 1 <= n; at += Width) starts |= uint64_t{Block(p + at)} << at;
  // From `at` to the end: more than one block, at most two.
  const std::size_t last = n - Width - 1;
  return starts | uint64_t{Block(p + at)} << at | uint64_t{Block(p + last)} << last;
}

uint64_t portable_span_starts(const unsigned char* p, std::size_t n) {
  return span_by_blocks<16, portable_starts>(p, n);
}

#ifdef NORVANE_X86_FILTERS
__attribute__((target("sse4.1"))) uint64_t sse4_span_starts(const unsigned char* p, std::size_t n) {
  return span_by_blocks<16, sse4_starts>(p, n);
}

__attribute__((target("avx2"))) uint64_t avx2_span_starts(const unsigned char* p, std::size_t n) {
  return span_by_blocks<32, avx2_starts>(p, n);
}
#endif

constexpr PairFilter kPortable = {"portable", 16, portable_starts, portable_span_starts};
#ifdef NORVANE_X86_FILTERS
constexpr PairFilter kSse4 = {"sse4.1", 16, sse4_starts, sse4_span_starts};
constexpr PairFilter kAvx2 = {"avx2", 32, avx2_starts, avx2_span_starts};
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
