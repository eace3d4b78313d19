#include "textrt/console.h"

#include <cstring>

#include "textrt/error.h"

namespace textrt {

Console::Console() {
  for (auto& row : bytes_) row.fill(' ');
}

namespace {

bool holds_line_break(std::string_view item) {
  for (char c : item) {
    if (c == '\r' || c == '\n') return true;
  }
  return false;
}

}  // namespace

void Console::write_item(std::string_view item) {
  const int length = static_cast<int>(item.size());
  if (column_ > 1 && length > kColumns + 1 - column_) line_end();
  if (length <= kColumns + 1 - column_ && !holds_line_break(item)) {
    put_in_row(item);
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

void Console::set_cursor(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) raise_error(kIllegalFunctionCall);
  row_ = row;
  column_ = column;
  ++version_;
}

void Console::set_color(int foreground, int background) {
  if (foreground < 0 || foreground > 15 || background < 0 || background > 7) {
    raise_error(kIllegalFunctionCall);
  }
  foreground_ = static_cast<uint8_t>(foreground);
  background_ = static_cast<uint8_t>(background);
}

void Console::clear_screen() {
  const Cell blank{' ', foreground_, background_};
  for (int r = 0; r < kScrollRows; ++r) {
    cells_[r].fill(blank);
    bytes_[r].fill(' ');
  }
  row_ = 1;
  column_ = 1;
  cleared_ = true;
  ++version_;
}

std::string_view Console::row_bytes(int row) const {
  return std::string_view(bytes_[row - 1].data(), kColumns);
}

void Console::put_in_row(std::string_view item) {
  if (item.empty()) return;
  const std::size_t at = static_cast<std::size_t>(column_ - 1);
  std::memcpy(bytes_[row_ - 1].data() + at, item.data(), item.size());
  Cell* cell = cells_[row_ - 1].data() + at;
  for (char c : item) *cell++ = Cell{static_cast<unsigned char>(c), foreground_, background_};
  column_ += static_cast<int>(item.size());
  ++version_;
}

void Console::put_char(unsigned char c) {
  if (column_ > kColumns) line_end();
  cells_[row_ - 1][column_ - 1] = Cell{c, foreground_, background_};
  bytes_[row_ - 1][column_ - 1] = static_cast<char>(c);
  ++column_;
  ++version_;
}

// Rows 1..24 move up by one; row 24 becomes blank in the current colours.
void Console::scroll() {
  for (int r = 1; r < kScrollRows; ++r) {
    cells_[r - 1] = cells_[r];
    bytes_[r - 1] = bytes_[r];
  }
  cells_[kScrollRows - 1].fill(Cell{' ', foreground_, background_});
  bytes_[kScrollRows - 1].fill(' ');
}

}  // namespace textrt
