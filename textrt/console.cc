/*
 * Handles console writes that wrap or hold line ends, and scrolls, clears and settles waiting
 * counts. A waiting count goes into its cells before others are written or moved, and changed
 * bands take the new version, which span_changed reports.
 */
#include "textrt/console.h"

#include "textrt/error.h"

namespace textrt {

Console::Console() {
  for (auto& row : bytes_) row.fill(' ');
  for (auto& row : colors_) row.fill(colors());
}

void Console::settle() const {
  const WaitingCount w = waiting_;
  waiting_.row = 0;
  const std::size_t at = static_cast<std::size_t>(w.column - 1);
  item_bytes::put_bytes(bytes_[w.row - 1].data() + at, colors_[w.row - 1].data() + at,
                        count_text_.text_of(w.value), w.colors);
}

void Console::write_item_in_steps(std::string_view item) {
  if (waiting_.row != 0) settle();
  const int length = static_cast<int>(item.size());
  // At column 75 six cells are left, so an item of seven starts on a fresh row.
  if (column_ > 1 && length > kColumns + 1 - column_) line_end();
  if (length <= kColumns + 1 - column_ && !item_bytes::holds_line_break(item)) {
    put_fitting(item);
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
  // From row 25, too, the cursor goes to row 24 and rows 1..24 scroll.
  if (row_ >= kScrollRows) {
    row_ = kScrollRows;
    scroll();
  } else {
    ++row_;
  }
  ++version_;
}

void Console::clear_screen() {
  // A count settled after the blanking would bring its digits back.
  if (waiting_.row != 0) settle();
  for (int r = 0; r < kScrollRows; ++r) {
    bytes_[r].fill(' ');
    colors_[r].fill(colors());
  }
  row_ = 1;
  column_ = 1;
  cleared_ = true;
  ++version_;
  for (auto& row : band_changes_) row.fill(version_);
}

std::string_view Console::row_bytes(int row) const {
  settle_row(row);
  return std::string_view(bytes_[row - 1].data(), kColumns);
}

void Console::put_char(unsigned char c) {
  // Wrapping waits for the next character: one in column 80 only leaves the cursor at 81.
  if (column_ > kColumns) line_end();
  bytes_[row_ - 1][column_ - 1] = static_cast<char>(c);
  colors_[row_ - 1][column_ - 1] = colors();
  ++column_;
  // column_ has already moved on: a character in column 17 leaves 18, and (18 - 2) / 16 is band 1.
  band_changes_[row_ - 1][(column_ - 2) / kBand] = ++version_;
}

// Rows 1..24 move up by one; row 24 becomes blank in the current colours.
void Console::scroll() {
  if (waiting_.row != 0) settle();
  for (int r = 1; r < kScrollRows; ++r) {
    bytes_[r - 1] = bytes_[r];
    colors_[r - 1] = colors_[r];
  }
  bytes_[kScrollRows - 1].fill(' ');
  colors_[kScrollRows - 1].fill(colors());
  ++version_;
  for (int r = 0; r < kScrollRows; ++r) band_changes_[r].fill(version_);
}

}  // namespace textrt
