#include "textrt/console.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime_test_support.h"
#include "tests/support/case_names.h"
#include "tests/support/draws.h"
#include "textrt/error.h"

namespace textrt::testing {
namespace {

using ConsoleTest = RuntimeTest;

using textrt::Console;

std::string row_text(const Console& c, int row) { return std::string(c.row_bytes(row)); }

std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

TEST_F(ConsoleTest, StartsBlankInGreyOnBlackAtTheTopLeft) {
  Console c;
  EXPECT_EQ(c.row(), 1);
  EXPECT_EQ(c.column(), 1);
  EXPECT_EQ(c.foreground(), 7);
  EXPECT_EQ(c.background(), 0);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(row_text(c, r), std::string(80, ' '));
  EXPECT_EQ(c.cell(25, 80), (textrt::Cell{' ', 7, 0}));
}

struct FitCase {
  int row, column;
  std::string item;
  int first_row, first_column;  // where the item's first character lands
  int end_row, end_column;      // the cursor afterwards
};

class FitRuleTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRuleTest, ItemStartsOnAFreshRowOnlyWhenItDoesNotFit) {
  const FitCase& k = GetParam();
  Console c;
  c.set_cursor(k.row, k.column);
  c.write_item(k.item);
  EXPECT_EQ(c.row(), k.end_row);
  EXPECT_EQ(c.column(), k.end_column);
  if (!k.item.empty()) {
    EXPECT_EQ(c.cell(k.first_row, k.first_column).byte, static_cast<unsigned char>(k.item.front()));
  }
  if (k.first_row != k.row) {
    EXPECT_EQ(row_text(c, k.row), std::string(80, ' '));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitRuleTest,
    ::testing::Values(FitCase{5, 75, " 12345 ", 6, 1, 6, 8},   // 7 > 6 columns left
                      FitCase{5, 75, "ABCDEF", 5, 75, 5, 81},  // exactly fits: pending wrap
                      FitCase{5, 75, "", 5, 75, 5, 75},        // the empty text never moves
                      FitCase{20, 41, std::string(78, 'x'), 21, 1, 21, 79},
                      FitCase{3, 80, "X", 3, 80, 3, 81}, FitCase{3, 80, "XY", 4, 1, 4, 3},
                      // From column 1 nothing is moved; the 81st character wraps.
                      FitCase{1, 1, std::string(81, 'w'), 1, 1, 2, 2}),
    case_names::by([](const FitCase& c) {
      return case_names::fields("at", c.row, c.column, c.item);
    }));

TEST_F(ConsoleTest, PendingWrapMovesOnBeforeTheNextCharacter) {
  Console c;
  c.set_cursor(7, 80);
  c.write_item("A");
  EXPECT_EQ(c.column(), 81);
  c.write_item("B");  // no column left: a fresh row first
  EXPECT_EQ(c.cell(8, 1).byte, 'B');
  EXPECT_EQ(c.row(), 8);
  EXPECT_EQ(c.column(), 2);
}

TEST_F(ConsoleTest, EightyCharactersAndALineEndFillOneRow) {
  Console c;
  c.write_item(std::string(80, '='));
  c.line_end();
  EXPECT_EQ(c.row(), 2);
  EXPECT_EQ(c.column(), 1);
  EXPECT_EQ(row_text(c, 1), std::string(80, '='));
  EXPECT_EQ(row_text(c, 2), std::string(80, ' '));
}

TEST_F(ConsoleTest, ItemFromColumn41WithLineEndLeavesCursorTwoRowsDown) {
  Console c;
  c.set_cursor(20, 41);
  c.write_item(std::string(78, 'q'));
  c.line_end();
  EXPECT_EQ(c.row(), 22);
  EXPECT_EQ(c.column(), 1);
  EXPECT_EQ(row_text(c, 21), padded(std::string(78, 'q')));
}

TEST_F(ConsoleTest, LineEndOnRow24ScrollsRowsOneTo24AndLeavesRow25) {
  Console c;
  c.set_cursor(25, 1);
  c.write_item("STATUS");
  for (int r = 1; r <= 24; ++r) {
    c.set_cursor(r, 1);
    c.write_item(std::string(1, 'R').append(std::to_string(r)));
  }
  c.line_end();
  EXPECT_EQ(c.row(), 24);
  EXPECT_EQ(c.column(), 1);
  EXPECT_EQ(row_text(c, 1), padded("R2"));
  EXPECT_EQ(row_text(c, 23), padded("R24"));
  EXPECT_EQ(row_text(c, 24), std::string(80, ' '));
  EXPECT_EQ(row_text(c, 25), padded("STATUS"));

  // Wrapping on row 24 scrolls too, and row 25 still does not move.
  c.set_cursor(24, 80);
  c.write_item("ab");
  EXPECT_EQ(row_text(c, 22), padded("R24"));
  EXPECT_EQ(row_text(c, 24), padded("ab"));
  EXPECT_EQ(row_text(c, 25), padded("STATUS"));
}

TEST_F(ConsoleTest, LineEndOnRow25DoesNotTouchRow25) {
  Console c;
  c.set_cursor(25, 1);
  c.write_item("S");
  c.line_end();
  EXPECT_EQ(c.row(), 24);
  EXPECT_EQ(row_text(c, 25), padded("S"));
}

TEST_F(ConsoleTest, CarriageReturnAndLineFeedInATextEndTheLine) {
  Console c;
  c.write_item("AB\rCD\nEF");
  c.write_item("1\r\n2");  // each of the two bytes is a line end
  EXPECT_EQ(row_text(c, 1), padded("AB"));
  EXPECT_EQ(row_text(c, 2), padded("CD"));
  EXPECT_EQ(row_text(c, 3), padded("EF1"));
  EXPECT_EQ(row_text(c, 4), std::string(80, ' '));
  EXPECT_EQ(row_text(c, 5), padded("2"));
}

TEST_F(ConsoleTest, OnlyWrittenCharactersTakeTheCurrentColours) {
  Console c;
  c.set_cursor(3, 1);
  c.write_item("abc");
  c.set_color(14, 1);
  c.set_cursor(3, 2);
  c.write_item("X");
  EXPECT_EQ(c.cell(3, 1), (textrt::Cell{'a', 7, 0}));
  EXPECT_EQ(c.cell(3, 2), (textrt::Cell{'X', 14, 1}));
  EXPECT_EQ(c.cell(3, 3), (textrt::Cell{'c', 7, 0}));
}

TEST_F(ConsoleTest, ClearScreenBlanksRowsOneTo24InTheCurrentColours) {
  Console c;
  c.write_item("top");
  c.set_cursor(25, 1);
  c.write_item("bottom");
  c.set_color(15, 1);
  c.clear_screen();
  EXPECT_TRUE(c.cleared());
  EXPECT_EQ(c.row(), 1);
  EXPECT_EQ(c.column(), 1);
  EXPECT_EQ(c.cell(1, 1), (textrt::Cell{' ', 15, 1}));
  EXPECT_EQ(c.cell(24, 80), (textrt::Cell{' ', 15, 1}));
  EXPECT_EQ(row_text(c, 25), padded("bottom"));
}

TEST_F(ConsoleTest, CursorAndColourOutsideTheScreenOrPaletteRaise5) {
  struct Case {
    int a, b;
    bool cursor;
    int error;
  };
  const Case cases[] = {
      {0, 1, true, 5},   {26, 1, true, 5},  {1, 0, true, 5},   {1, 81, true, 5},
      {25, 80, true, 0}, {1, 1, true, 0},   {16, 0, false, 5}, {-1, 0, false, 5},
      {0, 8, false, 5},  {0, -1, false, 5}, {15, 7, false, 0}, {0, 0, false, 0},
  };
  for (const Case& k : cases) {
    Console c;
    c.set_cursor(4, 9);
    c.set_color(3, 2);
    int error = error_of([&] { k.cursor ? c.set_cursor(k.a, k.b) : c.set_color(k.a, k.b); });
    EXPECT_EQ(error, k.error) << (k.cursor ? "cursor " : "colour ") << k.a << "," << k.b;
    if (error != 0) {  // nothing changed
      EXPECT_EQ(c.row(), 4);
      EXPECT_EQ(c.column(), 9);
      EXPECT_EQ(c.foreground(), 3);
      EXPECT_EQ(c.background(), 2);
    }
  }
}

TEST_F(ConsoleTest, WriteStatementFitsNumbersWithTheirTrailingBlank) {
  rt.set_cursor(5, 75);
  rt.write_text(textrt::Single(12345));
  EXPECT_EQ(rt.console().row(), 6);
  EXPECT_EQ(rt.console().column(), 8);
  EXPECT_EQ(row_text(rt.console(), 6), padded(" 12345 "));

  rt.set_cursor(8, 1);
  rt.write_text(textrt::Single(3), "cps", textrt::Integer{-5}, textrt::line_end);
  EXPECT_EQ(row_text(rt.console(), 8), padded(" 3 cps-5 "));
  EXPECT_EQ(rt.console().row(), 9);
  EXPECT_EQ(rt.console().column(), 1);
}

TEST_F(ConsoleTest, RuntimeRoundsCursorAndColourArgumentsHalfToEven) {
  rt.set_cursor(2.5, 3.5);
  EXPECT_EQ(rt.console().row(), 2);
  EXPECT_EQ(rt.console().column(), 4);
  rt.set_color(14.4, 0.5);
  EXPECT_EQ(rt.console().foreground(), 14);
  EXPECT_EQ(rt.console().background(), 0);
  EXPECT_EQ(error_of([&] { rt.set_cursor(70000, 1); }), 6);
  EXPECT_EQ(error_of([&] { rt.set_cursor(0.4, 1); }), 5);
}

}  // namespace
}  // namespace textrt::testing

namespace textrt::testing {
namespace {

// Everything a look at the console can see: every cell, the cursor, the
// colours and whether anything changed.
std::string seen(const Console& c) {
  std::string s;
  for (int r = 1; r <= kRows; ++r) {
    s += c.row_bytes(r);
    for (int col = 1; col <= kColumns; ++col) {
      const Cell cell = c.cell(r, col);
      s += static_cast<char>(cell.foreground | cell.background << 4);
    }
  }
  s += std::to_string(c.row()) + "," + std::to_string(c.column()) + "," +
       std::to_string(c.foreground()) + "," + std::to_string(c.background());
  return s;
}

// A count written with write_count and left waiting looks, at every moment,
// as it would had its number_text been written at once: through counts going
// up, jumping, falling, shrinking a digit, fractions, negatives, other places
// on the same row and other rows, writes over it, line ends that scroll, a
// clear, colour changes and looks at single cells. The bands of changed cells
// tell the same story.
TEST(ConsoleCountTest, WaitingCountLooksLikeTheCountWrittenAtOnce) {
  test_support::Draws draws(31);
  auto next = [&](uint32_t bound) { return draws.below(bound); };
  Console waiting;
  Console at_once;
  waiting.clear_screen();
  at_once.clear_screen();
  Single count = 0;
  const int places[][2] = {{2, 8}, {2, 30}, {3, 8}, {24, 70}, {25, 1}, {2, 75}};
  for (int n = 0; n < 40000; ++n) {
    const uint32_t op = next(100);
    auto both = [&](auto&& f) {
      f(waiting);
      f(at_once);
    };
    if (op < 60) {
      // Mostly the next count in the same place; now and then another.
      const auto* place = places[next(8) < 6 ? 0 : next(6)];
      const uint32_t kind = next(40);
      if (kind == 0) count = count * 10;
      if (kind == 1) count = count > 3 ? count - 3 : 0;
      if (kind == 2) count = 9999990;
      if (kind == 3) count = 0.5f;
      if (kind == 4) count = -7;
      count += 1;
      both([&](Console& c) { c.set_cursor(place[0], place[1]); });
      waiting.write_count(count);
      at_once.write_plain_item(NumberChars(count, NumberChars::kText));
    } else if (op < 70) {
      const int row = next(4) == 0 ? 24 : 2 + static_cast<int>(next(3));
      const int column = 1 + static_cast<int>(next(80));
      const std::string item(next(12), static_cast<char>('a' + next(26)));
      both([&](Console& c) {
        c.set_cursor(row, column);
        c.write_item(item);
      });
    } else if (op < 78) {
      both([](Console& c) { c.line_end(); });
    } else if (op < 86) {
      const int f = static_cast<int>(next(16));
      const int b = static_cast<int>(next(8));
      both([&](Console& c) { c.set_color(f, b); });
    } else if (op < 87) {
      both([](Console& c) { c.clear_screen(); });
    } else if (op < 95) {
      const int row = 1 + static_cast<int>(next(kRows));
      const int column = 1 + static_cast<int>(next(kColumns));
      ASSERT_EQ(waiting.cell(row, column), at_once.cell(row, column)) << n;
      ASSERT_EQ(waiting.span_changed(row, 1, kColumns) == 0,
                at_once.span_changed(row, 1, kColumns) == 0)
          << n;
    } else {
      ASSERT_EQ(seen(waiting), seen(at_once)) << n;
    }
  }
  ASSERT_EQ(seen(waiting), seen(at_once));
}

}  // namespace
}  // namespace textrt::testing

namespace textrt::testing {
namespace {

// A text holds where it was written in its colours, and not where one byte
// or one cell's colours differ: for texts short of a word, of one to two
// words and longer.
TEST(ConsoleHoldsTest, TellsTheCellsThatHoldATextInItsColours) {
  for (const std::string text :
       {"A", "1: 12", "Reading  -", " 1200 Baud-", "exactly sixteen!", "seventeen bytes!!"}) {
    Console c;
    c.clear_screen();
    c.set_color(15, 1);
    c.set_cursor(9, 55);
    c.write_item(text);
    EXPECT_TRUE(c.holds(9, 55, text, 15, 1)) << text;
    EXPECT_FALSE(c.holds(9, 55, text, 15, 0)) << text;
    EXPECT_FALSE(c.holds(9, 56, text, 15, 1)) << text;
    for (std::size_t k = 0; k < text.size(); ++k) {
      Console other = c;
      other.set_cursor(9, 55 + static_cast<int>(k));
      other.write_item("#");
      EXPECT_FALSE(other.holds(9, 55, text, 15, 1)) << text << " byte " << k;
      Console recoloured = c;
      recoloured.set_color(14, 1);
      recoloured.set_cursor(9, 55 + static_cast<int>(k));
      recoloured.write_item(text.substr(k, 1));
      EXPECT_FALSE(recoloured.holds(9, 55, text, 15, 1)) << text << " colour " << k;
    }
  }
}

// A text that wraps past the row's end (a long path on the status screen)
// is noted over the cells it reaches in its row; a change at the row's end
// shows, and nothing outside the row is looked at.
TEST(ConsoleSpanTest, SpanPastTheRowsEndCountsToItsLastColumn) {
  Console c;
  c.clear_screen();
  c.set_cursor(3, 60);
  c.write_item(std::string(200, 'N'));
  const uint64_t noted = c.span_changed(3, 60, 200);
  EXPECT_EQ(noted, c.span_changed(3, 60, kColumns + 1 - 60));
  c.set_cursor(3, kColumns);
  c.write_item("#");
  EXPECT_GT(c.span_changed(3, 60, 200), noted);
}

}  // namespace
}  // namespace textrt::testing

namespace textrt::testing {
namespace {

// An item holds a line break exactly when a CR or LF stands in it, at any
// place and any length, through every width the test reads at once.
TEST(ItemBytesTest, LineBreakFoundAtEveryPlace) {
  for (std::size_t n = 0; n <= 70; ++n) {
    const std::string plain(n, 'x');
    EXPECT_FALSE(item_bytes::holds_line_break(plain)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      for (char c : {'\r', '\n'}) {
        std::string item = plain;
        item[at] = c;
        EXPECT_TRUE(item_bytes::holds_line_break(item)) << n << " " << at;
      }
      std::string near = plain;
      near[at] = static_cast<char>(at % 2 == 0 ? '\x0c' : '\x8d');  // neighbours of CR
      EXPECT_FALSE(item_bytes::holds_line_break(near)) << n << " " << at;
    }
  }
}

}  // namespace
}  // namespace textrt::testing
