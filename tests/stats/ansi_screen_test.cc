/*
 * Feeds byte strings with ANSI sequences to interpret_ansi() and checks the screen it returns:
 * where glyphs land, which colours their cells take, where the screen stops growing and what
 * row_text() makes of a row. Each call starts with a fresh screen, so cursor and colours carry
 * over only within one string. Sequences count rows and columns from 1, while the checks index
 * cells from 0.
 */
#include "outputs/ansi_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::testing {
namespace {

// Kept apart from the text after it, because a hex escape takes in every hex digit that follows:
// "\x1bA" would be one escape, not ESC and an A.
const std::string kEsc = "\x1b";

// The rows of a screen as code page 437 bytes, blanks at the end left off.
std::vector<std::string> rows_of(const AnsiScreen& screen) {
  std::vector<std::string> rows;
  for (const ScreenRow& row : screen.rows) {
    std::string text;
    for (const ScreenCell& cell : row) text += static_cast<char>(cell.glyph);
    // For a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased. NUL is not a blank and stays.
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

struct LayoutCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> rows;
};

// To trace the cursor case: X goes to row 2, column 3, and leaves the cursor in column 4. Up one
// row, Y lands in column 4 and the cursor moves to 5. Two back is column 3, where W goes, so row 1
// reads "  WY".
TEST(AnsiScreen, PlacesGlyphsAsATerminalDoes) {
  const LayoutCase cases[] = {
      {"CR LF ends a line", "AB\r\nC\r\n", {"AB", "C"}},
      {"LF alone keeps the column", "AB\nC", {"AB", "  C"}},
      {"CR alone goes back to column 1", "ABC\rX", {"XBC"}},
      {"board macros are left out", "@POFF@A@X1@B", {"AB"}},
      {"an @ that opens no macro is a glyph", "a@b @lower@ @@ @A B@", {"a@b @lower@ @@ @A B@"}},
      {"clear empties the screen and homes the cursor", "XY\r\nZ" + kEsc + "[2JQ", {"Q"}},
      {"home, down two, forward 40: the second column",
       "A\r\nB\r\nC\r\n" + kEsc + "[H" + kEsc + "[2B" + kEsc + "[40CZ",
       {"A", "B", "C" + std::string(39, ' ') + "Z"}},
      {"cursor position and moves",
       kEsc + "[2;3HX" + kEsc + "[AY" + kEsc + "[2DW",
       {"  WY", "  X"}},
      {"moves stop at the screen's edges",
       kEsc + "[5A" + kEsc + "[9DX" + kEsc + "[200CY",
       {"X" + std::string(78, ' ') + "Y"}},
      {"column 80 moves on to the next row at once",
       std::string(81, 'x'),
       {std::string(80, 'x'), "x"}},
      {"so a CR LF after 80 glyphs leaves a blank row",
       std::string(80, 'x') + "\r\ny",
       {std::string(80, 'x'), "", "y"}},
      {"blank rows below the last glyph are not rows", "A\r\n\r\n\r\n", {"A"}},
      {"an unknown sequence is read whole and ignored",
       "A" + kEsc + "[?25lB" + kEsc + "[1;2rC",
       {"ABC"}},
      {"an ESC that opens no sequence is a glyph",
       kEsc + "A" + kEsc + "[3",
       {kEsc + "A" + kEsc + "[3"}},
      {"NUL and other control bytes are glyphs",
       std::string("A\0B\x01\x0c", 5),
       {std::string("A\0B\x01\x0c", 5)}},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(rows_of(interpret_ansi(c.bytes)), c.rows) << c.what;
  }
}

// What a glyph written after `sequence` should show. Bold adds 8 to the foreground, so red 1
// becomes 9 and grey 7 becomes 15.
struct ColourCase {
  std::string sequence;
  int shown_fg;
  int bg;
};

TEST(AnsiScreen, ColoursFollowTheSequencesWithBoldAsBright) {
  // Each case is shown after the one before it, as in a bulletin.
  const ColourCase cases[] = {
      {"", 7, 0},                     // a fresh screen: light grey on black
      {kEsc + "[37;40;1m", 15, 0},    // white
      {kEsc + "[31;40;1m", 9, 0},     // bold stays on: bright red
      {kEsc + "[33;40;1m", 11, 0},    // yellow
      {kEsc + "[0m", 7, 0},           // reset
      {kEsc + "[32m", 2, 0},          // green, not bold
      {kEsc + "[1;36;44m", 14, 4},    // bold first, then colour and background
      {kEsc + "[m", 7, 0},            // no parameter: a reset
      {kEsc + "[35;;1m", 15, 0},      // an empty parameter is a 0, a reset
      {kEsc + "[5;7;22;90m", 15, 0},  // others change nothing
  };
  std::string bytes;
  // One X follows each sequence, so cell i shows the colours after case i. Order matters: a case
  // put in between changes what later ones start from. In "35;;1" the empty parameter undoes the
  // 35, and bold then turns 7 into 15.
  for (const ColourCase& c : cases) bytes += c.sequence + "X";
  const AnsiScreen screen = interpret_ansi(bytes);
  ASSERT_EQ(screen.rows.size(), 1u);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ScreenCell& cell = screen.rows[0][i];
    EXPECT_EQ(cell.glyph, 'X') << i;
    EXPECT_EQ(cell.colours.shown_fg(), cases[i].shown_fg) << i;
    EXPECT_EQ(cell.colours.bg, cases[i].bg) << i;
  }
  // A cell never written keeps the screen's own colours.
  EXPECT_EQ(screen.rows[0][79], ScreenCell{});
}

TEST(AnsiScreen, BlanksTakeTheColourOfTheirTime) {
  // Blanks that were written count as content, so there is a row to look at although it holds no
  // visible glyph. Cells 0 and 1 are bright red, and cell 2 comes after the reset.
  const AnsiScreen screen = interpret_ansi(kEsc + "[31;40;1m  " + kEsc + "[0m ");
  ASSERT_EQ(screen.rows.size(), 1u);
  EXPECT_EQ(screen.rows[0][1].colours.shown_fg(), 9);
  EXPECT_EQ(screen.rows[0][2].colours.shown_fg(), 7);
}

TEST(AnsiScreen, StopsGrowingAtItsRowLimit) {
  // From the first row this moves exactly to the last one allowed. One more line feed is already
  // too far: the Z is dropped, and as nothing else was written, no rows remain.
  const std::string down = kEsc + "[" + std::to_string(kMaxScreenRows - 1) + "B";
  EXPECT_TRUE(interpret_ansi(down + down + down + "Z").rows.empty());
  EXPECT_TRUE(interpret_ansi(down + "\nZ").rows.empty());
  const AnsiScreen last = interpret_ansi(down + "Z");
  ASSERT_EQ(last.rows.size(), static_cast<std::size_t>(kMaxScreenRows));
  EXPECT_EQ(last.rows.back()[0].glyph, 'Z');
}

TEST(AnsiScreen, RowTextIsUtf8WithoutTrailingBlanks) {
  // In code page 437, 0xB1 is the medium shade and 0x01 the smiling face. The colour change
  // between them leaves no trace in the text.
  const AnsiScreen screen = interpret_ansi("A\xb1\x1b[31m\x01  ");
  ASSERT_EQ(screen.rows.size(), 1u);
  EXPECT_EQ(row_text(screen.rows[0]), "A\u2592\u263a");
}

}  // namespace
}  // namespace norvane::testing
