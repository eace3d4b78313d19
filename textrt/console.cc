#include "textrt/console.h"

#include <cstring>

#include "textrt/error.h"

namespace textrt {

Console::Console() {
  for (auto& row : bytes_) row.fill(' ');
  for (auto& row : colors_) row.fill(colors());
}

namespace {

// True when the word holds a CR or LF byte: the test for a zero byte on the
// word xor each of them.
bool word_holds_line_break(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighs = 0x8080808080808080;
  const uint64_t cr = word ^ ('\r' * kOnes);
  const uint64_t lf = word ^ ('\n' * kOnes);
  return (((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHighs;
}

// True when a CR or LF stands in the item, read as words: eight bytes at a
// time, the last word overlapping the one before; four-byte halves below 8.
bool holds_line_break(std::string_view item) {
  const char* p = item.data();
  const std::size_t n = item.size();
  uint64_t word = 0;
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
void put_words(void* to, const void* from, std::size_t n) {
  Word first;
  Word last;
  std::memcpy(&first, from, sizeof first);
  std::memcpy(&last, static_cast<const char*>(from) + n - sizeof last, sizeof last);
  std::memcpy(to, &first, sizeof first);
  std::memcpy(static_cast<char*>(to) + n - sizeof last, &last, sizeof last);
}

// n copies of the byte that fills each byte of `run`, as two words.
template <class Word>
void fill_words(void* to, Word run, std::size_t n) {
  std::memcpy(to, &run, sizeof run);
  std::memcpy(static_cast<char*>(to) + n - sizeof run, &run, sizeof run);
}

// The item's bytes at `to` and its colours at `to_colors`. Items of 4 to 16
// bytes, most numbers and labels, go as overlapping words rather than
// through library calls.
void put_bytes(char* to, uint8_t* to_colors, std::string_view item, uint8_t colors) {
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

}  // namespace

void Console::write_item(std::string_view item) {
  const int length = static_cast<int>(item.size());
  if (column_ > 1 && length > kColumns + 1 - column_) line_end();
  if (length <= kColumns + 1 - column_ && !holds_line_break(item)) {
    // The item fits in the row and holds no line end: written in one go, as
    // one change.
    if (length == 0) return;
    const std::size_t at = static_cast<std::size_t>(column_ - 1);
    put_bytes(bytes_[row_ - 1].data() + at, colors_[row_ - 1].data() + at, item, colors());
    column_ += length;
    ++version_;
    return;
  }
  for (char c : item) {
    if (c == '\r' || c == '\n') {
      line_end();
    } else {
      put_char(static_cast<unsigned char>(c));
    }
  }
}

void Console::line_end() {
  column_ = 1;
  if (row_ >= kScrollRows) {
    row_ = kScrollRows;
    scroll();
  } else {
    ++row_;
  }
  ++version_;
}

void Console::clear_screen() {
  for (int r = 0; r < kScrollRows; ++r) {
    bytes_[r].fill(' ');
    colors_[r].fill(colors());
  }
  row_ = 1;
  column_ = 1;
  cleared_ = true;
  ++version_;
}

std::string_view Console::row_bytes(int row) const {
  return std::string_view(bytes_[row - 1].data(), kColumns);
}

void Console::put_char(unsigned char c) {
  if (column_ > kColumns) line_end();
  bytes_[row_ - 1][column_ - 1] = static_cast<char>(c);
  colors_[row_ - 1][column_ - 1] = colors();
  ++column_;
  ++version_;
}

// Rows 1..24 move up by one; row 24 becomes blank in the current colours.
void Console::scroll() {
  for (int r = 1; r < kScrollRows; ++r) {
    bytes_[r - 1] = bytes_[r];
    colors_[r - 1] = colors_[r];
  }
  bytes_[kScrollRows - 1].fill(' ');
  colors_[kScrollRows - 1].fill(colors());
}

}  // namespace textrt
