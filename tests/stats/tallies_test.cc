/*
 * Checks how single log lines are counted into the hour, door and transfer records, calling the
 * tallies directly instead of running a scan. Each test gets fresh records from direct_run, sets
 * the log line and what the scan would have set before it, calls the tally, and compares records,
 * screen cells or error numbers. A failing statement is recorded and skipped, so a tally runs on
 * with what its records already hold, and several tests expect counts made that way.
 */
#include <string>
#include <vector>

#include "scan_board.h"
#include "stats/door_tally.h"
#include "stats/hour_tally.h"
#include "stats/status_screen.h"
#include "stats/transfer_tally.h"
#include "tests/support/case_names.h"

namespace norvane::testing {
namespace {

// --- hours ---

struct HourCase {
  const char* line;
  int hour;  // the hour counted, -1 for none
  // The text kept after the tally: five characters starting two before the colon, so a one-digit
  // hour brings its opening bracket along, as in "(9:05".
  const char* call_time;
  std::vector<int> errors;
};

class HourTallyTest : public BoardTest, public ::testing::WithParamInterface<HourCase> {};

TEST_P(HourTallyTest, CountsTheHourBeforeTheFirstColon) {
  const HourCase& c = GetParam();
  StatsRun& r = direct_run();
  r.scan.log_line = c.line;
  tally_hour(r);
  std::array<Single, 24> expected{};
  // An hour of -1 leaves all 24 slots expected at zero, so a count landing in a wrong slot is
  // noticed too.
  if (c.hour >= 0) expected[c.hour] = 1;
  EXPECT_EQ(r.hours.hour_calls, expected);
  EXPECT_EQ(r.hours.call_time, c.call_time);
  EXPECT_EQ(errors_, c.errors);
  EXPECT_EQ(screen().foreground(), 15);
  EXPECT_EQ(screen().background(), 0);
}

// An hour that does not start as a number counts as 0, as with "(9", and .5 counts in hour 1.
// Hours 24 and -1 reach none of the 24 slots yet raise no error, while -2 raises error 5. A colon
// at character 2 fails like a missing one, since the text would have to start at character 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, HourTallyTest,
    ::testing::Values(HourCase{"09-06-93 (14:05) (1) A (2400)", 14, "14:05", {}},
                      HourCase{"09-06-93 (00:15) (1) A (2400)", 0, "00:15", {}},
                      HourCase{"09-06-93 (23:59) (1) A (2400)", 23, "23:59", {}},
                      HourCase{"09-06-93 (07:30) (1) A (2400)", 7, "07:30", {}},
                      HourCase{"09-06-93 (24:00) (1) A (2400)", -1, "24:00", {}},
                      HourCase{"09-06-93 (9:05) (1) A (2400)", 0, "(9:05", {}},
                      HourCase{"09-06-93 (.5:00) (1) A (2400)", 1, ".5:00", {}},
                      HourCase{"09-06-93 (-1:00) (1) A (2400)", -1, "-1:00", {}},
                      HourCase{"09-06-93 (-2:00) (1) A (2400)", -1, "-2:00", {5}},
                      // No call time yet: the empty text counts in hour 0.
                      HourCase{"09-06-93 (1200) no time", 0, "", {5}},
                      HourCase{"1:30 (2400)", 0, "", {5}}),
    case_names::by([](const HourCase& c) { return std::string(c.line); }));

TEST_F(BoardTest, HourTallyShowsTheTimeAndDateOnRowTwentyThree) {
  StatsRun& r = direct_run();
  r.scan.log_line = "09-06-93 (14:05) (1) A (2400)";
  tally_hour(r);
  // Index 39 is column 40: five characters of time, three blanks and eight of date reach column
  // 55, and the 17th character read is a blank.
  EXPECT_EQ(std::string(screen().row_bytes(23).substr(39, 17)), "14:05   09-06-93 ");
  EXPECT_EQ(screen().cell(23, 40).background, 1);
  EXPECT_EQ(screen().cell(23, 55).background, 1);
  EXPECT_EQ(screen().row(), 24);
  EXPECT_EQ(screen().column(), 1);
}

TEST_F(BoardTest, LineWithoutColonCountsThePreviousCallAgain) {
  StatsRun& r = direct_run();
  r.scan.log_line = "09-06-93 (14:05) (1) A (2400)";
  tally_hour(r);
  r.scan.log_line = "09-07-93 (2400) without a time";
  tally_hour(r);
  // The second line has no colon, so 14:05 stays as the call time and hour 14 rises to 2, while
  // the date shown still becomes 09-07-93.
  EXPECT_EQ(r.hours.hour_calls[14], 2);
  EXPECT_EQ(errors_, std::vector<int>{5});
  EXPECT_EQ(std::string(screen().row_bytes(23).substr(39, 16)), "14:05   09-07-93");
}

// --- doors ---

class DoorTallyTest : public BoardTest {
 protected:
  // Names fill the slots from index 0, and 26 names leave none empty. The error file has to be
  // open before a door line, because an unlisted name is written to it.
  StatsRun& doors(const std::vector<std::string>& names) {
    StatsRun& r = direct_run();
    for (std::size_t i = 0; i < names.size(); ++i) r.doors.door_names[i] = names[i];
    r.doors.door_count = static_cast<Single>(names.size());
    open_error_file(r);
    return r;
  }
  // Door lines as the scan hands them on: doors_entered already counted.
  void door_line(StatsRun& r, const std::string& line) {
    r.scan.log_line = line;
    // tally_door takes 1 back for the excluded door, so without this step the total would fall
    // below zero.
    r.totals.doors_entered += 1;
    tally_door(r);
  }
  // Closes the files first so that the written names are on disk, then returns what follows the
  // separator; the 2 skips its CR LF. Door lines that write to the error file must come before
  // this call.
  std::string unlisted() {
    rt_close();
    std::string bytes = read("DOORS.ERR");
    std::size_t end = bytes.find(kSeparator);
    return end == std::string::npos ? bytes : bytes.substr(end + kSeparator.size() + 2);
  }
  void rt_close() { run().rt.close_all_files(); }
  std::string door_place() { return std::string(screen().row_bytes(14).substr(45, 8)); }
};

// LORD stands at indexes 1 and 3, and both of its uses go to index 1.
TEST_F(DoorTallyTest, CountsTheNameInTheFirstSlotHoldingIt) {
  StatsRun& r = doors({"MAIL", "LORD", "TRADEWARS2", "LORD"});
  door_line(r, "      Opened Door (LORD) at 12:40");
  EXPECT_EQ(door_place(), "LORD    ");
  door_line(r, "      Opened DOOR (TRADEWARS2) at 12:45");
  EXPECT_EQ(door_place(), "TRADEWAR");
  door_line(r, "(LORD) Opened Door without a blank before it");
  std::array<Single, 26> uses{};
  uses[1] = 2;
  uses[2] = 1;
  EXPECT_EQ(r.doors.door_uses, uses);
  EXPECT_EQ(r.totals.doors_entered, 3);
  EXPECT_EQ(unlisted(), "");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DoorTallyTest, ExcludedDoorIsTakenBackAndNotShown) {
  StatsRun& r = doors({"LORD", "HIDDEN"});
  door_line(r, "      Opened Door (LORD) at 12:40");
  door_line(r, "      Opened Door (HIDDEN) at 12:50");
  EXPECT_EQ(r.totals.doors_entered, 1);
  EXPECT_EQ(r.doors.door_uses[0], 1);
  EXPECT_EQ(r.doors.door_uses[1], 0);
  EXPECT_EQ(door_place(), "LORD    ");
}

TEST_F(DoorTallyTest, UnlistedAndLowerCaseNamesGoToTheErrorFile) {
  StatsRun& r = doors({"LORD"});
  door_line(r, "      Opened Door (lord) at 12:40");
  door_line(r, "      Opened Door (QWK) at 12:41");
  // Names are compared with their case, so lord misses LORD. An unlisted door still counts in
  // doors_entered and is shown, and DOORS.ERR gets one line for it.
  EXPECT_EQ(r.doors.door_uses[0], 0);
  EXPECT_EQ(r.totals.doors_entered, 2);
  EXPECT_EQ(door_place(), "QWK     ");
  EXPECT_EQ(unlisted(), "lord\r\nQWK\r\n");
}

TEST_F(DoorTallyTest, LineWithoutClosingMarkerKeepsThePreviousName) {
  StatsRun& r = doors({"LORD", "MAIL"});
  door_line(r, "      Opened Door (MAIL) at 12:40");
  // The closing marker needs a blank after the bracket. Without it, cutting out the name fails, so
  // MAIL stays in door_seen and is counted a second time.
  door_line(r, "      Opened Door (LORD)");
  EXPECT_EQ(errors_, std::vector<int>{5});
  EXPECT_EQ(r.doors.door_seen, "MAIL");
  EXPECT_EQ(r.doors.door_uses[1], 2);
}

// The name and its nine blanks are one text: a name that leaves no room for
// them fails the write (5), and the place keeps what it showed.
TEST_F(DoorTallyTest, NameAtTheTextLimitFailsItsPlace) {
  StatsRun& r = doors({"LORD"});
  door_line(r, "      Opened Door (LORD) at 12:40");
  // Nine blanks bring this name to exactly the limit, so it is written; the later name of
  // kMaxTextLength - 8 is one character over and fails.
  const std::string longest(textrt::kMaxTextLength - 9, 'N');
  door_line(r, " (" + longest + ") ");
  EXPECT_EQ(door_place(), "NNNNNNNN");
  EXPECT_TRUE(errors_.empty());
  door_line(r, " (" + std::string(textrt::kMaxTextLength - 8, 'M') + ") ");
  EXPECT_EQ(errors_, std::vector<int>{5});
  EXPECT_EQ(door_place(), "NNNNNNNN");
  door_line(r, " (LORD) ");
  EXPECT_EQ(door_place(), "LORD    ");
  EXPECT_EQ(r.doors.door_uses[0], 2);
}

TEST_F(DoorTallyTest, EmptyNameMatchesTheFirstEmptySlot) {
  // Slots that get no name hold empty text, and the search does not stop at door_count, so the use
  // is counted and nothing goes to DOORS.ERR.
  StatsRun& r = doors({"LORD", "MAIL"});
  door_line(r, "      Opened Door () at 12:40");
  EXPECT_EQ(r.doors.door_seen, "");
  EXPECT_EQ(r.doors.door_uses[2], 1);  // slot 3, past door_count
  EXPECT_EQ(unlisted(), "");
}

TEST_F(DoorTallyTest, EmptyNameIsExcludedWhenTheExcludedDoorIsEmpty) {
  StatsRun& r = doors({"LORD"});
  r.config.excluded_door = "";
  door_line(r, "      Opened Door () at 12:40");
  // The exclusion wins over the slots; otherwise the empty slot at index 1 would have counted this
  // use.
  EXPECT_EQ(r.totals.doors_entered, 0);
  EXPECT_EQ(r.doors.door_uses[1], 0);
}

TEST_F(DoorTallyTest, EmptyNameWithTwentySixDoorsListedIsUnlisted) {
  std::vector<std::string> names;
  for (int i = 1; i <= 26; ++i) names.push_back("DOOR" + std::to_string(i));
  StatsRun& r = doors(names);
  door_line(r, "      Opened Door () at 12:40");
  // All 26 slots hold a name, so the empty one matches nothing and leaves just a CR LF in the
  // error file.
  EXPECT_EQ(r.doors.door_uses, (std::array<Single, 26>{}));
  EXPECT_EQ(r.totals.doors_entered, 1);
  // The empty name is shown as eight blanks in the colour of the moment.
  EXPECT_EQ(door_place(), "        ");
  EXPECT_EQ(screen().cell(14, 46).foreground, 15);
  EXPECT_EQ(screen().cell(14, 53).foreground, 15);
  EXPECT_EQ(screen().cell(14, 54).foreground, 7);
  EXPECT_EQ(unlisted(), "\r\n");
}

// --- transfer rates ---

// The sixteen figures in class order: max, count, sum and average of each.
std::vector<Single> fields(const RateStats& r) {
  std::vector<Single> all;
  for (const RateFigures& f : r) all.insert(all.end(), {f.max, f.count, f.sum, f.average});
  return all;
}

struct Transfer {
  Single speed_class;  // set by the call line before it; -1 keeps the class as it is
  // Up to four characters are read, and text that is no number, such as abc, gives rate 0.
  std::string cps;     // the text after "CPS="
};

struct TransferCase {
  const char* name;
  std::vector<Transfer> transfers;
  RateStats expected;
  // 0 once a nonzero rate was handled, counted or not; a zero rate leaves the class for the next
  // transfer.
  Single speed_class_after;
  Single transfer_seen;
};

class TransferTallyTest : public BoardTest, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(TransferTallyTest, SortsRatesIntoTheirClass) {
  const TransferCase& c = GetParam();
  StatsRun& r = direct_run();
  for (const Transfer& t : c.transfers) {
    // Takes the place of the call line. With -1 the transfer meets the class left by the one
    // before it; after a counted transfer that is 0, and a rate of 120 then goes uncounted.
    if (t.speed_class >= 0) r.scan.speed_class = t.speed_class;
    r.scan.log_line = "      (D) FILE.ZIP  Completed using Z (B)  T/E=1  CPS=" + t.cps;
    tally_transfer(r);
  }
  EXPECT_EQ(fields(r.transfers.rates), fields(c.expected));
  EXPECT_EQ(r.scan.speed_class, c.speed_class_after);
  EXPECT_EQ(r.transfers.transfer_seen, c.transfer_seen);
  EXPECT_TRUE(errors_.empty());
}

RateStats rates(std::initializer_list<std::pair<RateClassIndex, RateFigures>> set) {
  RateStats r;
  for (auto [k, figures] : set) r[k] = figures;
  return r;
}

// The bounds pin each class: 150 is too fast for 1200, and 270 for 2400, where 269 still counts.
// At 9600, a rate of 500 raises two maximums but no count, 1200 counts as 14400, and 2200 counts
// nowhere. A rate of 900 is sorted as 9600 even on a 2400 call, and also raises the 14400 maximum.
// Averages are floored: 101 and 102 sum to 203, and half of that gives 101.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferTallyTest,
    ::testing::Values(
        TransferCase{"Class1200",
                     {{1200, "100"}, {1200, "140"}},
                     rates({{kRate1200, {.max = 140, .count = 2, .sum = 240, .average = 120}}}),
                     0,
                     1},
        TransferCase{"Class1200Bound", {{1200, "150"}}, {}, 0, 1},
        TransferCase{"AverageIsFloored",
                     {{1200, "101"}, {1200, "102"}},
                     rates({{kRate1200, {.max = 102, .count = 2, .sum = 203, .average = 101}}}),
                     0,
                     1},
        TransferCase{"Class2400Bound",
                     {{2400, "269"}, {2400, "270"}},
                     rates({{kRate2400, {.max = 269, .count = 1, .sum = 269, .average = 269}}}),
                     0,
                     1},
        TransferCase{"AboveEightHundredIsForcedTo9600",
                     {{2400, "900"}},
                     rates({{kRate9600, {.max = 900, .count = 1, .sum = 900, .average = 900}},
                            {kRate14400, {.max = 900}}}),
                     0,
                     1},
        TransferCase{"Class14400",
                     {{9600, "1500"}, {9600, "2000"}},
                     rates({{kRate14400, {.max = 2000, .count = 2, .sum = 3500, .average = 1750}}}),
                     0,
                     1},
        TransferCase{"Class9600Slow",
                     {{9600, "500"}},
                     rates({{kRate9600, {.max = 500}}, {kRate14400, {.max = 500}}}),
                     0,
                     1},
        TransferCase{"Class9600Bounds",
                     {{9600, "600"}, {9600, "1200"}, {9600, "2200"}},
                     rates({{kRate9600, {.max = 600}},
                            {kRate14400, {.max = 1200, .count = 1, .sum = 1200, .average = 1200}}}),
                     0,
                     1},
        TransferCase{"FiveDigitsReadAsFour",
                     {{0, "12345"}},
                     rates({{kRate14400, {.max = 1234, .count = 1, .sum = 1234, .average = 1234}}}),
                     0,
                     1},
        TransferCase{"NoClass", {{0, "700"}}, {}, 0, 1},
        TransferCase{"SecondTransferOfACallHasNoClass",
                     {{1200, "100"}, {-1, "120"}},
                     rates({{kRate1200, {.max = 100, .count = 1, .sum = 100, .average = 100}}}),
                     0,
                     1},
        TransferCase{"ZeroRateKeepsTheClass",
                     {{2400, "abc"}, {-1, "230"}},
                     rates({{kRate2400, {.max = 230, .count = 1, .sum = 230, .average = 230}}}),
                     0,
                     1},
        TransferCase{"ZeroRateChangesNothing", {{2400, "0"}}, {}, 2400, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(BoardTest, LineWithoutCpsReadsCharactersFourToSeven) {
  StatsRun& r = direct_run();
  r.scan.speed_class = 1200;
  r.scan.log_line = "(D) 120 using Z";
  tally_transfer(r);
  // The four characters read here are a blank and 120, which is a usable rate, so the transfer
  // counts in class 1200.
  EXPECT_EQ(r.transfers.rate_text, " 120");
  EXPECT_EQ(r.transfers.rates[kRate1200].count, 1);
  EXPECT_EQ(r.transfers.rates[kRate1200].max, 120);
}

TEST_F(BoardTest, TransferLineOfSixtyCharactersFillsRowTwentyOne) {
  StatsRun& r = direct_run();
  std::string line = "      (D) SIXTY.ZIP  Completed using Z (B)  T/E=1  CPS=0 ...";
  ASSERT_EQ(line.size(), 60u);
  r.scan.log_line = line;
  // Placement comes before the tally. 60 characters and 20 blanks make 80, yet colour 14 ends at
  // column 78, and the cursor still moves on to row 22, column 1.
  place_transfer_line(r);
  tally_transfer(r);
  EXPECT_EQ(screen().row_bytes(21), line + std::string(20, ' '));
  EXPECT_EQ(screen().cell(21, 78).foreground, 14);
  EXPECT_EQ(screen().cell(21, 79).foreground, 7);
  EXPECT_EQ(screen().row(), 22);
  EXPECT_EQ(screen().column(), 1);
}

}  // namespace
}  // namespace norvane::testing
