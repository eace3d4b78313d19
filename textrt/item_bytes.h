// Byte work on a console item: finding a line break in it and copying it
// into a row, a word at a time. Inline, so that for a literal item the
// compiler sees the bytes and the length.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace textrt::item_bytes {

// True when the word holds a CR or LF byte: the test for a zero byte on the
// word xor each of them.
inline bool word_holds_line_break(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighs = 0x8080808080808080;
  const uint64_t cr = word ^ ('\r' * kOnes);
  const uint64_t lf = word ^ ('\n' * kOnes);
  return (((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHighs;
}

// True when a CR or LF stands in the item, read as words: eight bytes at a
// time, the last word overlapping the one before; four-byte halves below 8;
// sixteen at a time from 16 where the processor compares them at once.
inline bool holds_line_break(std::string_view item) {
  const char* p = item.data();
  const std::size_t n = item.size();
  uint64_t word = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    // Sixteen bytes at a time, the last sixteen overlapping the ones before.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    auto breaks = [&](const char* at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))) != 0;
    };
    for (std::size_t i = 0; i + 16 < n; i += 16) {
      if (breaks(p + i)) return true;
    }
    return breaks(p + n - 16);
  }
#endif
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&word, p + i, 8);
      if (word_holds_line_break(word)) return true;
    }
    std::memcpy(&word, p + n - 8, 8);
    return word_holds_line_break(word);
  }
  if (n >= 4) {
    uint64_t last = 0;  // the upper bytes stay 0, which is neither CR nor LF
    std::memcpy(&word, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    return word_holds_line_break(word) || word_holds_line_break(last);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == '\r' || p[i] == '\n') return true;
  }
  return false;
}

// n bytes (one to two words of type Word) from `from` to `to`: the first
// word and the last, overlapping when n is below two words.
template <class Word>
inline void put_words(void* to, const void* from, std::size_t n) {
  Word first;
  Word last;
  std::memcpy(&first, from, sizeof first);
  std::memcpy(&last, static_cast<const char*>(from) + n - sizeof last, sizeof last);
  std::memcpy(to, &first, sizeof first);
  std::memcpy(static_cast<char*>(to) + n - sizeof last, &last, sizeof last);
}

// n copies of the byte that fills each byte of `run`, as two words.
template <class Word>
inline void fill_words(void* to, Word run, std::size_t n) {
  std::memcpy(to, &run, sizeof run);
  std::memcpy(static_cast<char*>(to) + n - sizeof run, &run, sizeof run);
}

// The item's bytes at `to` and its colours at `to_colors`. Items of 4 to 16
// bytes, most numbers and labels, go as overlapping words rather than
// through library calls.
inline void put_bytes(char* to, uint8_t* to_colors, std::string_view item, uint8_t colors) {
  const std::size_t n = item.size();
  if (n >= 8 && n <= 16) {
    put_words<uint64_t>(to, item.data(), n);
    fill_words<uint64_t>(to_colors, colors * uint64_t{0x0101010101010101}, n);
  } else if (n >= 4 && n < 8) {
    put_words<uint32_t>(to, item.data(), n);
    fill_words<uint32_t>(to_colors, colors * uint32_t{0x01010101}, n);
  } else {
    std::memcpy(to, item.data(), n);
    std::memset(to_colors, colors, n);
  }
}

// Whether `at` and `colors_at` hold the item's bytes, each in `colors`: the
// test before a write that may be left out. Items of 8 to 16 bytes are
// compared as overlapping words.
inline bool holds_bytes(const char* at, const uint8_t* colors_at, std::string_view item,
                        uint8_t colors) {
  const std::size_t n = item.size();
  if (n >= 8 && n <= 16) {
    uint64_t have[4];
    uint64_t want[2];
    std::memcpy(&have[0], at, 8);
    std::memcpy(&have[1], at + n - 8, 8);
    std::memcpy(&have[2], colors_at, 8);
    std::memcpy(&have[3], colors_at + n - 8, 8);
    std::memcpy(&want[0], item.data(), 8);
    std::memcpy(&want[1], item.data() + n - 8, 8);
    const uint64_t run = colors * uint64_t{0x0101010101010101};
    return ((have[0] ^ want[0]) | (have[1] ^ want[1]) | (have[2] ^ run) | (have[3] ^ run)) == 0;
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (at[k] != item[k] || colors_at[k] != colors) return false;
  }
  return true;
}

}  // namespace textrt::item_bytes
