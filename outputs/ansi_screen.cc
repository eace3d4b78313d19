/*
 * Turns bytes of text mixed with ANSI sequences and board macros into rows of coloured character
 * cells. AnsiReader cuts the input into items, and interpret_ansi passes them in order to a
 * Screen, which keeps the cursor, the current colours and the rows until take() hands the rows
 * over. Bytes that do not form a complete sequence or macro are shown as ordinary glyphs.
 * Separately, row_text turns a finished row into text.
 */
#include "outputs/ansi_screen.h"

#include <algorithm>

#include "textrt/code_page_437.h"

namespace norvane {

namespace {

constexpr char kEsc = '\x1b';
constexpr std::size_t kMaxMacroName = 30;
// Capping after each digit keeps a long run of digits from overflowing int: the largest step is
// 9999 * 10 + 9.
constexpr int kMaxParam = 9999;

bool is_macro_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

// Length of the board macro at the start of `s` ("@POFF@"), or 0.
std::size_t macro_length(std::string_view s) {
  // The caller has already seen the opening '@', so the name starts at 1. For "@POFF@" the loop
  // stops at 5 and the length is 6.
  std::size_t i = 1;
  while (i < s.size() && i <= kMaxMacroName && is_macro_char(s[i])) ++i;
  // Rejects "@@", a name without a closing '@' and a name over kMaxMacroName characters.
  if (i == 1 || i >= s.size() || s[i] != '@') return 0;
  return i + 1;
}

// Reads ESC [ parameters, intermediates, final byte at the start of `s` into
// `item`; the sequence's length, or 0 when `s` holds no complete sequence.
std::size_t read_sequence(std::string_view s, AnsiItem& item) {
  if (s.size() < 3 || s[1] != '[') return 0;
  item.param_count = 0;
  // -1 marks a parameter that was left out, as distinct from a written 0: "ESC [;5H" gives -1 and
  // 5.
  int value = -1;
  std::size_t i = 2;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      value = std::min(kMaxParam, (value < 0 ? 0 : value) * 10 + (c - '0'));
    } else if (c == ';') {
      // Parameters beyond the array are dropped, but reading goes on so that the length still
      // covers the whole sequence.
      if (item.param_count < static_cast<int>(item.params.size())) {
        item.params[static_cast<std::size_t>(item.param_count++)] = value;
      }
      value = -1;
    } else if (c >= 0x20 && c <= 0x3f) {
      // Private markers and intermediates carry nothing the screen uses.
    } else if (c >= 0x40 && c <= 0x7e) {
      break;
    } else {
      return 0;
    }
  }
  if (i == s.size()) return 0;
  // The last parameter has no ';' after it and is stored here. "ESC [m" stores none, while "ESC
  // [5;H" stores 5 and -1.
  if (value >= 0 || item.param_count > 0) {
    if (item.param_count < static_cast<int>(item.params.size())) {
      item.params[static_cast<std::size_t>(item.param_count++)] = value;
    }
  }
  item.final_byte = s[i];
  return i + 1;
}

// The first parameter as a count of moves: left out or 0 means 1.
int move_count(const AnsiItem& item) {
  return item.param_count > 0 && item.params[0] > 0 ? item.params[0] : 1;
}

// Only a missing parameter gives the fallback; a written 0 is returned as 0, unlike in move_count.
int param_or(const AnsiItem& item, int index, int fallback) {
  if (index >= item.param_count || item.params[static_cast<std::size_t>(index)] < 0) {
    return fallback;
  }
  return item.params[static_cast<std::size_t>(index)];
}

class Screen {
 public:
  void put(unsigned char glyph) {
    // Below the last allowed row the glyph is dropped, though the cursor still moves. Rows are
    // created only when a glyph lands on or below them, so line feeds alone add none.
    if (row_ < kMaxScreenRows) {
      if (static_cast<std::size_t>(row_) >= rows_.size()) {
        rows_.resize(static_cast<std::size_t>(row_) + 1);
      }
      rows_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(col_)] = {glyph, colours_};
    }
    // The wrap comes at once after the last column, which keeps col_ a valid index. A line feed
    // right after a full row therefore moves down a second time.
    if (++col_ == kScreenColumns) {
      col_ = 0;
      down(1);
    }
  }

  void control(const AnsiItem& item) {
    switch (item.final_byte) {
      case 'm':
        apply_colour_sequence(item, colours_);
        break;
      case 'J':
        // Only parameter 2 clears the screen and homes the cursor; the colours stay as they are.
        if (param_or(item, 0, 0) == 2) {
          rows_.clear();
          row_ = col_ = 0;
        }
        break;
      case 'H':
      case 'f':
        // Positions count from 1, so "ESC [5;10H" sets row_ 4 and col_ 9. A written row 0 gives -1
        // here and is raised to 0 below.
        row_ = std::min(param_or(item, 0, 1), kMaxScreenRows) - 1;
        col_ = std::clamp(param_or(item, 1, 1), 1, kScreenColumns) - 1;
        row_ = std::max(row_, 0);
        break;
      case 'A':
        row_ = std::max(0, row_ - move_count(item));
        break;
      case 'B':
        down(move_count(item));
        break;
      case 'C':
        // Stops at the last column instead of wrapping as put() does.
        col_ = std::min(kScreenColumns - 1, col_ + move_count(item));
        break;
      case 'D':
        col_ = std::max(0, col_ - move_count(item));
        break;
      default:
        break;
    }
  }

  void carriage_return() { col_ = 0; }
  // row_ may equal kMaxScreenRows, one past the last row, where put() stores nothing; a cursor-up
  // can bring it back.
  void down(int n) { row_ = std::min(kMaxScreenRows, row_ + n); }

  AnsiScreen take() { return AnsiScreen{std::move(rows_)}; }

 private:
  std::vector<ScreenRow> rows_;
  CellColours colours_;
  int row_ = 0;
  int col_ = 0;
};

}  // namespace

bool AnsiReader::next(AnsiItem& item) {
  if (pos_ >= bytes_.size()) return false;
  const std::string_view rest = bytes_.substr(pos_);
  std::size_t length = 1;
  item.final_byte = 0;
  item.param_count = 0;
  if (rest[0] == '\r') {
    item.kind = AnsiItem::CarriageReturn;
  } else if (rest[0] == '\n') {
    item.kind = AnsiItem::LineFeed;
  } else if (rest[0] == kEsc && (length = read_sequence(rest, item)) > 0) {
    item.kind = AnsiItem::Sequence;
  } else if (rest[0] == '@' && (length = macro_length(rest)) > 0) {
    item.kind = AnsiItem::BoardMacro;
  } else {
    item.kind = AnsiItem::Glyph;
    length = 1;
  }
  item.bytes = rest.substr(0, length);
  pos_ += length;
  return true;
}

// Parameters act from left to right on the colours already set: 0;1;33;44 resets, then sets bold,
// fg 3 and bg 4. Codes not tested here change nothing.
void apply_colour_sequence(const AnsiItem& item, CellColours& colours) {
  // "ESC [m" is a reset, like "ESC [0m".
  const int count = std::max(item.param_count, 1);
  for (int i = 0; i < count; ++i) {
    const int p = param_or(item, i, 0);
    if (p == 0) {
      colours = CellColours{};
    } else if (p == 1) {
      colours.bold = true;
    } else if (p >= 30 && p <= 37) {
      colours.fg = static_cast<std::uint8_t>(p - 30);
    } else if (p >= 40 && p <= 47) {
      colours.bg = static_cast<std::uint8_t>(p - 40);
    }
  }
}

AnsiScreen interpret_ansi(std::string_view bytes) {
  Screen screen;
  AnsiReader reader(bytes);
  AnsiItem item;
  while (reader.next(item)) {
    switch (item.kind) {
      case AnsiItem::Glyph:
        // The cast keeps bytes above 127 from turning negative where char is signed; row_text
        // later uses the glyph as an index.
        screen.put(static_cast<unsigned char>(item.bytes[0]));
        break;
      case AnsiItem::CarriageReturn:
        screen.carriage_return();
        break;
      case AnsiItem::LineFeed:
        screen.down(1);
        break;
      case AnsiItem::Sequence:
        screen.control(item);
        break;
      case AnsiItem::BoardMacro:
        break;
    }
  }
  return screen.take();
}

// Trailing spaces are cut off whatever their colours, so a row of spaces gives an empty string.
std::string row_text(const ScreenRow& row) {
  const auto& glyphs = textrt::cp437_glyphs();
  std::size_t end = row.size();
  while (end > 0 && row[end - 1].glyph == ' ') --end;
  std::string text;
  for (std::size_t c = 0; c < end; ++c) text += glyphs[row[c].glyph];
  return text;
}

}  // namespace norvane
