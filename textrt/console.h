// The console model: an 80x25 text screen of cells held in memory.
//
// The model never knows how it is shown; a ScreenPresenter (presenter.h)
// draws it to a terminal or writes the final screen as text.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "textrt/error.h"
#include "textrt/item_bytes.h"
#include "textrt/number_text.h"

namespace textrt {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kScrollRows = 24;  // rows 1..24 scroll; row 25 never moves

struct Cell {
  unsigned char byte = ' ';
  uint8_t foreground = 7;
  uint8_t background = 0;
  bool operator==(const Cell&) const = default;
};

class Console {
 public:
  Console();

  // One item of a write statement: the fit rule (an item longer than the rest
  // of the row starts on a fresh row unless the cursor is in column 1), then
  // its characters. CR or LF inside the item performs a line end.
  void write_item(std::string_view item) {
    if (static_cast<int>(item.size()) <= kColumns + 1 - column_ &&
        !item_bytes::holds_line_break(item)) {
      put_fitting(item);
    } else {
      write_item_in_steps(item);
    }
  }

  // write_item for an item known to hold no CR or LF, such as a number's
  // text: the same, without looking for one.
  void write_plain_item(std::string_view item) {
    if (static_cast<int>(item.size()) <= kColumns + 1 - column_) {
      put_fitting(item);
    } else {
      write_item_in_steps(item);
    }
  }

  // write_plain_item of number_text(x), for a count written again and again
  // in one place, as the lines read are. For a whole count from 0 to
  // 9,999,999 that fits in the row, the cursor, the version and the changes
  // of cells move at once, but its bytes go into the cells only when
  // something looks at that row or writes into it, or a count of fewer
  // digits or at another place is written: until the count is seen, writing
  // it costs next to no cell work. Any other x is written at once.
  void write_count(Single x) {
    WaitingCount& w = waiting_;
    if (w.row == row_ && w.column == column_ && x == w.value + 1 && x < w.longer_from) {
      w.value = x;  // one more, as long: it covers the count that waits here
    } else {
      const int length = count_length(x);
      if (length == 0 || length > kColumns + 1 - column_) {
        // Formed apart from the waiting count's text, which the write may settle.
        write_plain_item(NumberChars(x, NumberChars::kText));
        return;
      }
      if (w.row != 0 && (w.row != row_ || w.column != column_ || length < w.length)) settle();
      w = {row_, column_, length, 0, x, kCountLimits[static_cast<std::size_t>(length - 3)]};
    }
    w.colors = colors();
    note_change(static_cast<std::size_t>(column_ - 1), static_cast<std::size_t>(w.length));
    column_ += w.length;
  }

  // Cursor to column 1 of the next row; on row 24 rows 1..24 scroll up.
  void line_end();

  // Raises 5 for a row outside 1..25 or a column outside 1..80.
  void set_cursor(int row, int column) {
    if (row < 1 || row > kRows || column < 1 || column > kColumns) {
      raise_error(kIllegalFunctionCall);
    }
    row_ = row;
    column_ = column;
    ++version_;
  }

  // Raises 5 for a foreground outside 0..15 or a background outside 0..7.
  void set_color(int foreground, int background) {
    if (foreground < 0 || foreground > 15 || background < 0 || background > 7) {
      raise_error(kIllegalFunctionCall);
    }
    foreground_ = static_cast<uint8_t>(foreground);
    background_ = static_cast<uint8_t>(background);
  }

  // Blanks rows 1..24 in the current colours; cursor to row 1, column 1.
  void clear_screen();

  int row() const { return row_; }
  int column() const { return column_; }  // 81: a character just went into column 80
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  Cell cell(int row, int column) const {
    settle_row(row);
    const uint8_t colors = colors_[row - 1][column - 1];
    return Cell{static_cast<unsigned char>(bytes_[row - 1][column - 1]),
                static_cast<uint8_t>(colors & 15), static_cast<uint8_t>(colors >> 4)};
  }

  // The bytes of a row, 80 of them, trailing blanks included.
  std::string_view row_bytes(int row) const;
  // Whether the cells of `row` from `column` hold `item` in the colours
  // `foreground` on `background`, so that writing it there in them would
  // change no cell. The item must fit in the row.
  bool holds(int row, int column, std::string_view item, int foreground, int background) const {
    settle_row(row);
    const std::size_t at = static_cast<std::size_t>(column - 1);
    return item_bytes::holds_bytes(bytes_[row - 1].data() + at, colors_[row - 1].data() + at, item,
                                   static_cast<uint8_t>(foreground | background << 4));
  }

  // Counts every change; a presenter compares it to know whether to redraw.
  uint64_t version() const { return version_; }
  // The version of the last change to a cell of `row` in columns `column` to
  // `column + length - 1` (tracked in bands of sixteen columns, so a change near
  // them may count too): while it stays, those cells hold what they held.
  // A span that runs past the row's end (a text that wraps) counts up to the
  // row's last band.
  uint64_t span_changed(int row, int column, int length) const {
    uint64_t last = 0;
    const int last_band = std::min((column + length - 2) / kBand, kColumns / kBand - 1);
    for (int b = (column - 1) / kBand; b <= last_band; ++b) {
      last = std::max(last, band_changes_[row - 1][b]);
    }
    return last;
  }
  bool cleared() const { return cleared_; }

 private:
  // An item that fits in the row and holds no line end: written in one go,
  // as one change.
  void put_fitting(std::string_view item) {
    if (item.empty()) return;
    settle_row(row_);
    const std::size_t at = static_cast<std::size_t>(column_ - 1);
    item_bytes::put_bytes(bytes_[row_ - 1].data() + at, colors_[row_ - 1].data() + at, item,
                          colors());
    column_ += static_cast<int>(item.size());
    note_change(at, item.size());
  }
  // A change to `length` cells of the cursor's row from index `at`: the
  // bands of its first and last cell, and any between.
  void note_change(std::size_t at, std::size_t length) {
    const uint64_t version = ++version_;
    auto& bands = band_changes_[row_ - 1];
    const std::size_t first = at / kBand;
    const std::size_t last = (at + length - 1) / kBand;
    bands[first] = version;
    bands[last] = version;
    for (std::size_t b = first + 1; b < last; ++b) bands[b] = version;
  }

  // The length of number_text(x) for a whole count from 0 to 9,999,999 (the
  // sign's blank, the digits, the trailing blank); 0 for any other x.
  static int count_length(Single x) {
    if (!(x >= 0 && x <= 9999999) || std::signbit(x)) return 0;
    const auto n = static_cast<uint32_t>(x);
    if (static_cast<Single>(n) != x) return 0;
    return 3 + (n >= 10) + (n >= 100) + (n >= 1000) + (n >= 10000) + (n >= 100000) + (n >= 1000000);
  }
  // Puts the count write_count left waiting into its cells.
  void settle() const;
  void settle_row(int row) const {
    if (waiting_.row == row) settle();
  }
  void write_item_in_steps(std::string_view item);  // the fit rule, line ends, wrapping
  void put_char(unsigned char c);
  void scroll();

  // A cell is its byte and its colours, foreground + 16 * background.
  uint8_t colors() const { return static_cast<uint8_t>(foreground_ | background_ << 4); }

  // The cells. A count that write_count left waiting goes into them at the
  // first look at its row, const or not.
  mutable std::array<std::array<char, kColumns>, kRows> bytes_;
  mutable std::array<std::array<uint8_t, kColumns>, kRows> colors_;
  struct WaitingCount {
    int row = 0;  // 0: none waits
    int column = 0;
    int length = 0;
    uint8_t colors = 0;
    Single value = 0;
    Single longer_from = 0;  // the first count with one digit more
  };
  static constexpr Single kCountLimits[] = {10, 100, 1000, 10000, 100000, 1000000, 10000000};
  mutable WaitingCount waiting_;
  mutable CountText count_text_;  // the waiting count's text, counted up from the last
  int row_ = 1;
  int column_ = 1;
  uint8_t foreground_ = 7;
  uint8_t background_ = 0;
  uint64_t version_ = 0;
  static constexpr int kBand = 16;
  std::array<std::array<uint64_t, kColumns / kBand>, kRows> band_changes_{};  // span_changed
  bool cleared_ = false;
};

}  // namespace textrt
