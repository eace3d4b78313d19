// The statistics listing: frame, scale choice, rows and bars, plain and ANSI.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/stats/bulletin_test_board.h"
#include "tests/support/case_names.h"

namespace norvane::testing {
namespace {

// Checks the statistics listing byte for byte after filling the fixture's run_ with counts and
// writing it through write_plain or write_ansi. Expected rebuilds a whole listing from a table of
// rows, while the parameterised tests split the output and look at single lines. A doubled scale
// stays in run_ after a write, so a test that needs both scales writes the normal one first. The
// last test calls write_bulletin itself to count the failures of a path that cannot be opened.
const std::string kScaleNormal =
    " Hundreds -->         1    2    3    4    5    6    7    8    9    10   11   12";
// Marks stand five columns apart on both scales, just past the bar that reaches them: 100 at 20
// per character fills indexes 17 to 21 and its mark is at 22. Doubling the unit to 40 keeps the
// columns and doubles the numbers.
const std::string kScaleDoubled =
    " Hundreds -->         2    4    6    8    10   12   14   16   18   20   22   24";
// The 17 underscores match the 17-character labels, so a bar starts under the '|'.
const std::string kRule = std::string(17, '_') + "|" + std::string(60, '_');

// Line numbers (0-based, CR LF split) of the seventeen rows in a listing.
constexpr int kRowLine[18] = {-1, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21};

// The count carries its own blank on either side, so label, bar and count join with nothing
// between them.
struct Row {
  std::string label;
  std::size_t bar_length;
  std::string count;  // number_text form
};

// The rows of the fixture counts set in `SetCounts`, bars at 20 per character.
const std::vector<Row> kFixtureRows = {
    {"Total Calls      ", 7, " 123 "},   {"Average Mins/Call", 0, " 0 "},
    {"300 Baud Calls   ", 1, " 1 "},     {"1200 Baud Calls  ", 1, " 20 "},
    {"2400 Baud Calls  ", 2, " 21 "},    {"9600+ Baud Calls ", 5, " 100 "},
    {"Messages Left    ", 55, " 1100 "}, {"Live Doors Run   ", 6, " 101 "},
    {"Sysop Paged      ", 1, " 3 "},     {"Ansi Selected    ", 2, " 40 "},
    {"Bulletins Read   ", 3, " 41 "},    {"Downloads        ", 1, " 7 "},
    {"Uploads          ", 0, " 0 "},     {"Abnormal Logoffs ", 1, " 2 "},
    {"Comments Left    ", 1, " 5 "},     {"New Users        ", 1, " 1 "},
    {"Node Chat Entered", 0, " 0 "},
};

class ListingTest : public BulletinBoard {
 protected:
  // Several values sit on the edge of a bar unit: 20 gives one character and 21 two, 100 gives
  // five and 101 six. messages_left is 1100, the highest value that keeps the normal scale, which
  // Expected takes for granted.
  void SetCounts() {
    CallTotals& t = run_.totals;
    t.total_calls = 123;
    t.minutes_average = 0;
    t.calls_300 = 1;
    t.calls_1200 = 20;
    t.calls_2400 = 21;
    t.calls_9600 = 100;
    t.messages_left = 1100;
    t.doors_entered = 101;
    t.sysop_paged = 3;
    t.ansi_selected = 40;
    t.bulletins_read = 41;
    t.downloads = 7;
    t.uploads = 0;
    t.abnormal_logoffs = 2;
    t.comments_left = 5;
    t.new_users = 1;
    t.node_chats = 0;
    run_.scan.first_log_date = "09-01-93";
    run_.scan.report_date = "09-06-93";
  }

  // The whole expected listing: the header with its copy's start, the scale,
  // the rule, the rows in their groups and the footer.
  static std::string Expected(const std::string& start, const Colours& c,
                              const std::vector<Row>& rows) {
    std::string out = start + c.white + " STATISTICS FROM 09-01-93 TO 09-06-93" + kCrLf;
    out += c.cyan + kScaleNormal + kCrLf;
    out += c.white + kRule + kCrLf;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Only the bar takes its group's colour; white is set again before the count.
      const std::string& group = i < 6 ? c.yellow : i < 11 ? c.cyan : c.red;
      out += c.white + rows[i].label + group + bars(rows[i].bar_length) + c.white + rows[i].count +
             kCrLf;
      // These one-blank lines after the sixth and eleventh rows are why kRowLine skips 9 and 15.
      if (i == 5 || i == 10) out += " " + kCrLf;
    }
    return out + footer(c);
  }
};

TEST_F(ListingTest, PlainCopyIsTwentyThreeLinesAfterAFormFeed) {
  ASSERT_EQ(kScaleNormal.size(), 79u);
  SetCounts();
  const std::string bytes = write_plain(Listing);
  EXPECT_EQ(bytes, Expected("\f", kPlainColours, kFixtureRows));
  // Three head lines, 17 rows, two blank lines and the footer make 23.
  EXPECT_EQ(split_lines(bytes).size(), 23u);
  EXPECT_EQ(bytes.find(kEsc), std::string::npos);
}

TEST_F(ListingTest, AnsiCopyColoursEachGroup) {
  SetCounts();
  const std::string bytes = write_ansi(Listing);
  EXPECT_EQ(bytes, Expected(kAnsiStart, kAnsiColours, kFixtureRows));
  EXPECT_EQ(bytes.rfind(kAnsiStart + kWhite + " STATISTICS FROM ", 0), 0u);
}

TEST_F(ListingTest, DatesMissingLeaveTheHeaderEmptyBetweenItsWords) {
  const std::vector<std::string> lines = split_lines(write_plain(Listing));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "\f STATISTICS FROM  TO ");
}

// The member pointer picks the count to raise; row is 1-based and goes through kRowLine, whose
// entry 0 is a filler.
struct ScaleCase {
  Single CallTotals::*count;
  Single value;
  bool doubled;
  int row;
  std::size_t bar_length;
};

class ScaleChoiceTest : public BulletinBoard, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaleChoiceTest, OnlyListedCountsAbove1100DoubleTheScale) {
  const ScaleCase& c = GetParam();
  run_.totals.*c.count = c.value;
  const std::vector<std::string> lines = split_lines(write_plain(Listing));
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[1], c.doubled ? kScaleDoubled : kScaleNormal);
  const std::string& row = lines[static_cast<std::size_t>(kRowLine[c.row])];
  // The cast matters where char is signed: the stored byte is then negative and would not equal
  // the int 177.
  EXPECT_EQ(static_cast<std::size_t>(std::count(row.begin(), row.end(), static_cast<char>(177))),
            c.bar_length);
  EXPECT_EQ(run_.bulletin.scale_doubled, c.doubled ? 1 : 0);
}

// 1101 at 40 per character gives floor(1100 / 40) + 1 = 28. The 5000 cases raise counts that leave
// the scale alone, so 20 per character gives 250, far past the end of the rule.
INSTANTIATE_TEST_SUITE_P(
    Counts, ScaleChoiceTest,
    ::testing::Values(ScaleCase{&CallTotals::total_calls, 1100, false, 1, 55},
                      ScaleCase{&CallTotals::total_calls, 1101, true, 1, 28},
                      ScaleCase{&CallTotals::messages_left, 1101, true, 7, 28},
                      ScaleCase{&CallTotals::doors_entered, 1101, true, 8, 28},
                      ScaleCase{&CallTotals::sysop_paged, 1101, true, 9, 28},
                      ScaleCase{&CallTotals::ansi_selected, 1101, true, 10, 28},
                      ScaleCase{&CallTotals::bulletins_read, 1101, true, 11, 28},
                      ScaleCase{&CallTotals::downloads, 1101, true, 12, 28},
                      ScaleCase{&CallTotals::uploads, 1100, false, 13, 55},
                      ScaleCase{&CallTotals::uploads, 1101, true, 13, 28},
                      ScaleCase{&CallTotals::minutes_average, 5000, false, 2, 250},
                      ScaleCase{&CallTotals::calls_300, 5000, false, 3, 250},
                      ScaleCase{&CallTotals::abnormal_logoffs, 5000, false, 14, 250},
                      ScaleCase{&CallTotals::comments_left, 5000, false, 15, 250},
                      ScaleCase{&CallTotals::new_users, 5000, false, 16, 250},
                      ScaleCase{&CallTotals::node_chats, 5000, false, 17, 250}),
    case_names::by([](const ScaleCase& c) {
      // Rows 1 and 13 occur twice, so the value is needed to keep the case names distinct, as
      // GoogleTest demands.
      return case_names::fields("row", c.row, "value", c.value);
    }));

struct BarCase {
  Single value;
  std::size_t normal;   // characters at 20 per character
  std::size_t doubled;  // at 40
  const char* count;    // number_text form
};

class ListingBarTest : public BulletinBoard, public ::testing::WithParamInterface<BarCase> {};

// The "9600+ Baud Calls" row carries the value; "Total Calls" sets the scale.
TEST_P(ListingBarTest, BarHasOneCharacterPerUnitStarted) {
  const BarCase& c = GetParam();
  run_.totals.calls_9600 = c.value;
  // This copy has to come first, because 1101 in total_calls doubles the scale for the rest of the
  // run.
  std::vector<std::string> normal = split_lines(write_plain(Listing, "NORMAL.BUL"));
  run_.totals.total_calls = 1101;
  std::vector<std::string> doubled = split_lines(write_plain(Listing, "DOUBLED.BUL"));
  ASSERT_EQ(normal.size(), 23u);
  ASSERT_EQ(doubled.size(), 23u);
  EXPECT_EQ(normal[8], "9600+ Baud Calls " + bars(c.normal) + c.count);
  EXPECT_EQ(doubled[8], "9600+ Baud Calls " + bars(c.doubled) + c.count);
}

// 41 gives floor(40 / 20) + 1 = 3 and floor(40 / 40) + 1 = 2. 10000 still gets 500 characters in
// the first copy, so calls_9600 does not double the scale.
INSTANTIATE_TEST_SUITE_P(
    Values, ListingBarTest,
    ::testing::Values(BarCase{0, 0, 0, " 0 "}, BarCase{1, 1, 1, " 1 "}, BarCase{20, 1, 1, " 20 "},
                      BarCase{21, 2, 1, " 21 "}, BarCase{40, 2, 1, " 40 "},
                      BarCase{41, 3, 2, " 41 "}, BarCase{100, 5, 3, " 100 "},
                      BarCase{101, 6, 3, " 101 "}, BarCase{1100, 55, 28, " 1100 "},
                      BarCase{1101, 56, 28, " 1101 "}, BarCase{10000, 500, 250, " 10000 "}),
    case_names::by([](const BarCase& c) { return case_names::fields("value", c.value); }));

TEST_F(ListingTest, DoubledScaleStaysForTheRestOfTheRun) {
  run_.totals.total_calls = 1101;
  write_plain(Listing, "FIRST.BUL");
  // 5 gives one character at either unit, so it is the scale line that shows the doubling was
  // kept.
  run_.totals.total_calls = 5;
  const std::vector<std::string> lines = split_lines(write_ansi(Listing));
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[1], kCyan + kScaleDoubled);
  EXPECT_EQ(lines[3], kWhite + "Total Calls      " + kYellow + bars(1) + kWhite + " 5 ");
}

// A Single counter stepped by the unit stops growing near 2^29 with unit 20;
// the bar is counted instead, so a huge average ends. Beyond the largest count
// a Single counts to (16777216, a bar of 838861 at unit 20) the bar stops
// growing, so a damaged minutes line cannot fill the disk.
TEST_F(ListingTest, HugeValuesEndWithTheExactBar) {
  run_.scan.first_log_date = "09-01-93";
  run_.scan.report_date = "09-06-93";
  std::vector<Row> rows = kFixtureRows;
  for (Row& r : rows) r = {r.label, 0, " 0 "};
  struct Case {
    Single average;
    std::size_t bar_length;
    const char* count;
  };
  // 838861 is floor(16777215 / 20) + 1. The average does not double the scale, so the unit stays
  // 20 through the loop, and the count text still shows the full value.
  for (const Case& c : {Case{1e6f, 50000, " 1000000 "}, Case{16777216.0f, 838861, " 1.677722E+07 "},
                        Case{1e9f, 838861, " 1E+09 "}, Case{3e38f, 838861, " 3E+38 "}}) {
    run_.totals.minutes_average = c.average;
    rows[1] = {"Average Mins/Call", c.bar_length, c.count};
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of over 800000
    // characters.
    EXPECT_TRUE(write_plain(Listing) == Expected("\f", kPlainColours, rows)) << c.count;
  }
}

TEST_F(ListingTest, UnwritablePathSendsEveryFailureToTheTrap) {
  std::vector<int> errors;
  // The handler returns after recording, so the run goes on and the later writes fail in turn.
  rt_.set_error_handler([&](int e) {
    errors.push_back(e);
    run_.error_count += 1;
  });
  // The leftover 7 must not be added in: the count ends at 41, not 48, so it has to start afresh
  // before the open fails.
  run_.error_count = 7;
  SetCounts();
  set_plain_style(run_);
  rt_.run([&] { write_bulletin(run_, Listing, "NODIR/LISTING.BUL"); });
  // The open, then every write statement of the listing: header, scale, rule,
  // each row's start and count, the two blank lines and the footer. No bar is
  // drawn: the scale line that sets its unit was not written either.
  ASSERT_EQ(errors.size(), 41u);
  EXPECT_EQ(errors[0], 76);
  // Three head lines, 17 rows of two writes, two blank lines and the footer: 3 + 34 + 2 + 1 = 40.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), 52), 40);
  EXPECT_EQ(run_.error_count, 41);
  EXPECT_FALSE(exists("NODIR"));
}

}  // namespace
}  // namespace norvane::testing
