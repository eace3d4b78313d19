// The calls-by-the-hour and door-usage graphs: rows, bars capped at 27, the
// words for nothing, the ANSI second column and the row colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/stats/bulletin_test_board.h"
#include "tests/support/case_names.h"

namespace norvane::testing {
namespace {

const std::string kHourTitle = std::string(31, ' ') + "Calls by the Hour";
const std::string kDoorTitle = std::string(35, ' ') + "Door Usage" + std::string(3, ' ');

// One expected graph row after its label: a blank, the colour, the bar, and
// the count or the word for nothing.
struct GraphRow {
  std::string label;
  std::size_t bar_length;
  std::string tail;  // " 3 ", "No Calls", "None"
};

// Plain graph rows as written: label, blank, bar, tail.
std::string plain_rows(const std::vector<GraphRow>& rows) {
  std::string out;
  for (const GraphRow& r : rows) out += r.label + " " + bars(r.bar_length) + r.tail + kCrLf;
  return out;
}

// ANSI graph rows; the rows from `first_right` on stand in the second column,
// and colours alternate starting with `first_colour`.
std::string ansi_rows(const std::vector<GraphRow>& rows, std::size_t first_right,
                      const std::string& first_colour) {
  std::string out;
  const std::string& other = first_colour == kYellow ? kRed : kYellow;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i == first_right) out += kColumnTop;
    if (i >= first_right) out += kColumnIndent;
    out += kWhite + rows[i].label + " " + (i % 2 == 0 ? first_colour : other) +
           bars(rows[i].bar_length) + kWhite + rows[i].tail + kCrLf;
  }
  return out;
}

// Hours 0..23 with calls at 7 (4), 9 (1), 12 (3) and 23 (40); scale 10.
class HourGraphTest : public BulletinBoard {
 protected:
  void SetUp() override {
    BulletinBoard::SetUp();
    run_.config.graph_scale = 10;
    run_.hours.hour_calls[7] = 4;
    run_.hours.hour_calls[9] = 1;
    run_.hours.hour_calls[12] = 3;
    run_.hours.hour_calls[23] = 40;
  }
  static std::vector<GraphRow> Rows() {
    const char* labels[24] = {" 0", " 1", " 2", " 3", " 4", " 5", " 6", " 7",
                              " 8", " 9", "10", "11", "12", "13", "14", "15",
                              "16", "17", "18", "19", "20", "21", "22", "23"};
    std::vector<GraphRow> rows;
    for (const char* l : labels) rows.push_back({l, 0, "No Calls"});
    rows[7] = {" 7", 4, " 4 "};
    rows[9] = {" 9", 1, " 1 "};
    rows[12] = {"12", 3, " 3 "};
    rows[23] = {"23", 27, " 40 "};
    return rows;
  }
};

TEST_F(HourGraphTest, PlainCopyHasOneColumnOfTwentyFourRows) {
  const std::string expected = "\f" + kHourTitle + kCrLf + " " + kCrLf + plain_rows(Rows()) + " " +
                               kCrLf + footer(kPlainColours);
  EXPECT_EQ(write_plain(HourGraph), expected);
  EXPECT_EQ(run_.bulletin.row_colour_toggle, 0);
}

TEST_F(HourGraphTest, AnsiCopyPutsHoursTwelveOnInTheSecondColumn) {
  const std::string expected = kAnsiStart + kWhite + kHourTitle + kCrLf + " " + kCrLf +
                               ansi_rows(Rows(), 12, kYellow) + " " + kCrLf + footer(kAnsiColours);
  EXPECT_EQ(write_ansi(HourGraph), expected);
}

struct DoorCase {
  std::vector<std::string> names;
  std::vector<Single> uses;
  std::vector<GraphRow> rows;
  std::size_t first_right;  // first row of the ANSI second column
};

class DoorGraphTest : public BulletinBoard, public ::testing::WithParamInterface<DoorCase> {
 protected:
  void SetUp() override {
    BulletinBoard::SetUp();
    const DoorCase& c = GetParam();
    run_.config.graph_scale = 20;
    run_.doors.door_count = static_cast<Single>(c.names.size());
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      run_.doors.door_names[i] = c.names[i];
      run_.doors.door_uses[i] = c.uses[i];
    }
  }
};

TEST_P(DoorGraphTest, PlainCopy) {
  const DoorCase& c = GetParam();
  const std::string expected = "\f" + kDoorTitle + kCrLf + " " + kCrLf + plain_rows(c.rows) + " " +
                               kCrLf + footer(kPlainColours);
  EXPECT_EQ(write_plain(DoorGraph), expected);
}

TEST_P(DoorGraphTest, AnsiCopySplitsTheDoorsIntoTwoColumns) {
  const DoorCase& c = GetParam();
  const std::string expected = kAnsiStart + kWhite + kDoorTitle + kCrLf + " " + kCrLf +
                               ansi_rows(c.rows, c.first_right, kYellow) + " " + kCrLf +
                               footer(kAnsiColours);
  EXPECT_EQ(write_ansi(DoorGraph), expected);
}

// Scale 20: uses 3 (value 30) give 2 characters, 1 gives 1, 40 gives 20, 100
// is cut at 27. Names are cut or padded to six characters.
INSTANTIATE_TEST_SUITE_P(
    Doors, DoorGraphTest,
    ::testing::Values(DoorCase{{}, {}, {}, 0}, DoorCase{{"LORD"}, {0}, {{"LORD  ", 0, "None"}}, 0},
                      DoorCase{{"TRADEWARS", "LORD", "MAIL", "BLACKJACK", "QWK"},
                               {3, 0, 1, 40, 100},
                               {{"TRADEW", 2, " 3 "},
                                {"LORD  ", 0, "None"},
                                {"MAIL  ", 1, " 1 "},
                                {"BLACKJ", 20, " 40 "},
                                {"QWK   ", 27, " 100 "}},
                               2}),
    case_names::by([](const DoorCase& c) { return case_names::fields(c.names.size(), "doors"); }));

struct ToggleCase {
  Single door_count;
  std::string ansi_first_colour;
  Single toggle_after;
};

class ColourToggleTest : public BulletinBoard, public ::testing::WithParamInterface<ToggleCase> {};

// The plain graphs run before the ANSI ones and flip the toggle once per row:
// 24 hour rows leave it, an odd number of doors turns it.
TEST_P(ColourToggleTest, CarriesAcrossBulletins) {
  const ToggleCase& c = GetParam();
  run_.config.graph_scale = 10;
  run_.doors.door_count = c.door_count;
  for (std::size_t i = 0; i < static_cast<std::size_t>(c.door_count); ++i) {
    run_.doors.door_names[i] = "D" + std::to_string(i + 1);
  }
  write_plain(HourGraph, "HOURS.BUL");
  write_plain(DoorGraph, "DOORS.BUL");
  const std::string hour_start =
      kAnsiStart + kWhite + kHourTitle + kCrLf + " " + kCrLf + kWhite + " 0 " + c.ansi_first_colour;
  const std::string hours = write_ansi(HourGraph, "HOURS.ANS");
  EXPECT_EQ(hours.substr(0, hour_start.size()), hour_start);
  const std::string doors = write_ansi(DoorGraph, "DOORS.ANS");
  const std::string door_start = kAnsiStart + kWhite + kDoorTitle + kCrLf + " " + kCrLf + kWhite +
                                 "D1     " + c.ansi_first_colour;
  EXPECT_EQ(doors.substr(0, door_start.size()), door_start);
  EXPECT_EQ(run_.bulletin.row_colour_toggle, c.toggle_after);
}

INSTANTIATE_TEST_SUITE_P(DoorCounts, ColourToggleTest,
                         ::testing::Values(ToggleCase{3, kRed, 0}, ToggleCase{2, kYellow, 0}),
                         case_names::by([](const ToggleCase& c) {
                           return case_names::fields(c.door_count, "doors");
                         }));

struct ScaleCase {
  Single graph_scale;
  std::size_t bar_length;  // for 3 calls, value 30
};

class GraphScaleTest : public BulletinBoard, public ::testing::WithParamInterface<ScaleCase> {};

// A scale of 0 or below draws no bar but still writes the count; tiny
// scales reach the 27-character cap at once.
TEST_P(GraphScaleTest, BarOfThreeCalls) {
  const ScaleCase& c = GetParam();
  run_.config.graph_scale = c.graph_scale;
  run_.hours.hour_calls[5] = 3;
  const std::vector<std::string> lines = split_lines(write_plain(HourGraph));
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[7], " 5 " + bars(c.bar_length) + " 3 ");
  EXPECT_EQ(lines[8], " 6 No Calls");
}

INSTANTIATE_TEST_SUITE_P(
    Scales, GraphScaleTest,
    ::testing::Values(ScaleCase{10, 3}, ScaleCase{20, 2}, ScaleCase{29, 2}, ScaleCase{30, 1},
                      ScaleCase{7.5f, 4}, ScaleCase{1, 27}, ScaleCase{1e-30f, 27}, ScaleCase{0, 0},
                      ScaleCase{-5, 0}),
    case_names::by([](const ScaleCase& c) { return case_names::fields("scale", c.graph_scale); }));

}  // namespace
}  // namespace norvane::testing
