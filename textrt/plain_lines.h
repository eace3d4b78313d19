// Plain lines: lines that read_line returns and a write statement writes back
// byte for byte as they stand in the file. A plain line is ended by CR LF and
// holds no CR, LF, NUL or Ctrl-Z and at most 32767 bytes; other bytes below
// 32, such as a tab, are ordinary. A run of them can go from an input file to
// an output file in bulk, with the same bytes as line-by-line reading and
// writing give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textrt/text.h"

namespace textrt {

namespace plain_detail {

constexpr unsigned char kCtrlZ = 26;

// Bit k set when byte k of the 64 at p is at most 26: CR, LF, NUL and Ctrl-Z
// are among them, and so is the rare ordinary byte below 27.
inline uint64_t low_bytes(const unsigned char* p) {
#if defined(__SSE2__)
  const __m128i highest = _mm_set1_epi8(static_cast<char>(kCtrlZ));
  uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    uint64_t m =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, highest), v)));
    mask |= m << (16 * k);
  }
  return mask;
#else
  uint64_t mask = 0;
  for (int k = 0; k < 64; ++k) mask |= uint64_t{p[k] <= kCtrlZ} << k;
  return mask;
#endif
}

inline uint64_t low_bytes_tail(const unsigned char* p, std::size_t n) {
  uint64_t mask = 0;
  for (std::size_t k = 0; k < n; ++k) mask |= uint64_t{p[k] <= kCtrlZ} << k;
  return mask;
}

}  // namespace plain_detail

// Calls visit(line) for each plain line at the start of `bytes`, in order, the
// line without its CR LF. A line is taken only when at least one byte follows
// it in `bytes` and that byte is not Ctrl-Z, so the data does not end after
// it: a Ctrl-Z ends the data when only Ctrl-Z follows it, which may lie
// beyond `bytes`, so the per-line path takes such a line, and drops a Ctrl-Z
// that does not end the data. Stops before the first line that is not plain
// or not whole in `bytes`, or after a line for which visit returns false.
// Returns the bytes taken, line ends included.
template <class Visit>
std::size_t visit_plain_lines(std::string_view bytes, Visit&& visit) {
  const auto* base = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t line_start = 0;
  for (std::size_t block = 0; block < n; block += 64) {
    uint64_t low = n - block >= 64 ? plain_detail::low_bytes(base + block)
                                   : plain_detail::low_bytes_tail(base + block, n - block);
    for (; low != 0; low &= low - 1) {
      const std::size_t at = block + static_cast<std::size_t>(__builtin_ctzll(low));
      const unsigned char c = base[at];
      if (c == '\r') {
        if (at + 2 >= n || base[at + 1] != '\n' || base[at + 2] == plain_detail::kCtrlZ ||
            at - line_start > kMaxTextLength) {
          return line_start;
        }
        const bool go_on = visit(std::string_view(bytes.data() + line_start, at - line_start));
        line_start = at + 2;
        if (!go_on) return line_start;
        low &= ~(uint64_t{2} << (at - block));  // its LF, when it stands in this block
      } else if (c == '\n') {
        if (at + 1 != line_start) return line_start;  // not the LF of the CR LF just taken
      } else if (c == 0 || c == plain_detail::kCtrlZ) {
        return line_start;
      }
    }
  }
  return line_start;
}

// The plain lines at the start of `bytes`, by the rules of visit_plain_lines,
// at most max_lines of them, counted: their bytes and their number.
struct PlainTake {
  std::size_t bytes;
  std::size_t lines;
};

inline PlainTake take_plain_lines(std::string_view bytes, std::size_t max_lines) {
  std::size_t lines = 0;
  if (max_lines == 0) return {0, 0};
  const std::size_t taken =
      visit_plain_lines(bytes, [&](std::string_view) { return ++lines < max_lines; });
  return {taken, lines};
}

}  // namespace textrt
