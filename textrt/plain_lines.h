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

// Bits of the 64 bytes at p: CR, LF, and NUL or Ctrl-Z.
struct BlockBytes {
  uint64_t cr;
  uint64_t lf;
  uint64_t bad;
};

inline BlockBytes block_bytes(const unsigned char* p) {
  BlockBytes b{0, 0, 0};
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  const __m128i ctrl_z = _mm_set1_epi8(static_cast<char>(kCtrlZ));
  for (int k = 0; k < 4; ++k) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    auto bits = [&](__m128i m) {
      return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m))) << (16 * k);
    };
    b.cr |= bits(_mm_cmpeq_epi8(v, cr));
    b.lf |= bits(_mm_cmpeq_epi8(v, lf));
    b.bad |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, ctrl_z)));
  }
#else
  for (int k = 0; k < 64; ++k) {
    b.cr |= uint64_t{p[k] == '\r'} << k;
    b.lf |= uint64_t{p[k] == '\n'} << k;
    b.bad |= uint64_t{p[k] == 0 || p[k] == kCtrlZ} << k;
  }
#endif
  return b;
}

// The set bits of x, by halves, nibbles and bytes: without a popcount
// instruction in the base instruction set, the builtin becomes a call.
inline std::size_t bit_count(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555);
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0f;
  return static_cast<std::size_t>((x * 0x0101010101010101) >> 56);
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
// it. Stops before the first line that is not plain or not whole in `bytes`,
// or after a line for which visit returns false. Returns the bytes taken,
// line ends included.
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
// at most max_lines of them, counted rather than visited: a block of 64 bytes
// whose line ends are all CR LF and that holds no NUL or Ctrl-Z is counted
// whole, the rest line by line.
struct PlainTake {
  std::size_t bytes;
  std::size_t lines;
};

inline PlainTake take_plain_lines(std::string_view bytes, std::size_t max_lines) {
  const auto* base = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t line_start = 0;
  std::size_t lines = 0;
  uint64_t carry = 0;  // a CR in the last byte of the block before
  for (std::size_t block = 0; block + 66 <= n; block += 64) {
    const plain_detail::BlockBytes b = plain_detail::block_bytes(base + block);
    if (b.bad != 0 || b.lf != ((b.cr << 1) | carry)) break;
    if (b.cr != 0) {
      const std::size_t first_end = block + static_cast<std::size_t>(__builtin_ctzll(b.cr));
      const std::size_t count = plain_detail::bit_count(b.cr);
      // The LF of a CR in the last byte, and the byte after the last line,
      // stand in the next block.
      const unsigned char* next = base + block + 64;
      if (first_end - line_start > kMaxTextLength || lines + count > max_lines ||
          ((b.cr >> 63) != 0 && next[0] != '\n') || next[0] == plain_detail::kCtrlZ ||
          next[1] == plain_detail::kCtrlZ) {
        break;
      }
      lines += count;
      line_start = block + 63 - static_cast<std::size_t>(__builtin_clzll(b.cr)) + 2;
    } else if (block + 64 - line_start > kMaxTextLength) {
      break;
    }
    carry = b.cr >> 63;
  }
  if (lines == max_lines) return {line_start, lines};
  std::size_t more = 0;
  const std::size_t rest = visit_plain_lines(
      bytes.substr(line_start), [&](std::string_view) { return ++more < max_lines - lines; });
  return {line_start + rest, lines + more};
}

}  // namespace textrt
