#include "textrt/console.h"

#include "textrt/error.h"

namespace textrt {

Console::Console() {
  for (auto& row : bytes_) row.fill(' ');
  for (auto& row : colors_) row.fill(colors());
}

void Console::write_item_in_steps(std::string_view item) {
  const int length = static_cast<int>(item.size());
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
  for (auto& row : band_changes_) row.fill(version_);
}

std::string_view Console::row_bytes(int row) const {
  return std::string_view(bytes_[row - 1].data(), kColumns);
}

void Console::put_char(unsigned char c) {
  if (column_ > kColumns) line_end();
  bytes_[row_ - 1][column_ - 1] = static_cast<char>(c);
  colors_[row_ - 1][column_ - 1] = colors();
  ++column_;
  band_changes_[row_ - 1][(column_ - 2) / kBand] = ++version_;
}

// Rows 1..24 move up by one; row 24 becomes blank in the current colours.
void Console::scroll() {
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
