// What a caller's terminal shows for an ANSI bulletin: a small interpreter of
// the control codes the bulletins hold, and the screen of cells it fills.
//
// Understood: ESC [ ... m with 0 (reset), 1 (bold) and the colours 30-37 and
// 40-47; ESC [2J (clear, cursor home); ESC [ row ; col H; ESC [ n A/B/C/D;
// CR (column 1) and LF (next row). Any other ESC [ sequence is read to its
// final byte and ignored. The board's display macros, "@" then one to 30
// capitals, digits, "_" or ":" then "@" (such as "@POFF@"), are left out, as
// the board leaves them out when it shows a file. Every other byte, an ESC
// that does not begin a sequence and the control bytes included, is a glyph
// of code page 437 in one cell.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvane {

inline constexpr int kScreenColumns = 80;
// The screen stops growing here; glyphs below it are not kept.
inline constexpr int kMaxScreenRows = 10000;

// One item of an ANSI file, as AnsiReader hands it out.
struct AnsiItem {
  enum Kind { Glyph, CarriageReturn, LineFeed, Sequence, BoardMacro };
  Kind kind = Glyph;
  std::string_view bytes;  // the item's bytes in the input
  // Sequence only: the final byte and the numeric parameters, -1 for one left
  // out ("ESC [;5H" gives -1 and 5). Values stop growing at 9999; parameters
  // past the 16th are dropped.
  char final_byte = 0;
  std::array<int, 16> params{};
  int param_count = 0;
};

// Splits ANSI bytes into items, in order. Views into `bytes`, which must
// outlive the reader.
class AnsiReader {
 public:
  explicit AnsiReader(std::string_view bytes) : bytes_(bytes) {}
  // The next item; false at the end of the bytes.
  bool next(AnsiItem& item);

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// The colours of a cell, as ANSI numbers them: 0 black, 1 red, 2 green,
// 3 brown, 4 blue, 5 magenta, 6 cyan, 7 light grey. Bold shows the
// foreground bright (8 to 15).
struct CellColours {
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool bold = false;
  int shown_fg() const { return bold ? fg + 8 : fg; }
  bool operator==(const CellColours&) const = default;
};

// Applies the parameters of an ESC [ ... m item to `colours`.
void apply_colour_sequence(const AnsiItem& item, CellColours& colours);

struct ScreenCell {
  unsigned char glyph = ' ';
  CellColours colours;
  bool operator==(const ScreenCell&) const = default;
};

using ScreenRow = std::array<ScreenCell, kScreenColumns>;

// The screen after the whole file has been shown: one row for each screen
// row down to the last one that holds a glyph. Cells never written are
// blanks in light grey on black. Writing in column 80 moves the cursor to
// column 1 of the next row at once, as the DOS screen does.
struct AnsiScreen {
  std::vector<ScreenRow> rows;
};

AnsiScreen interpret_ansi(std::string_view bytes);

// The text of a row as UTF-8, each cell its code page 437 glyph, without the
// blanks at its end.
std::string row_text(const ScreenRow& row);

}  // namespace norvane
