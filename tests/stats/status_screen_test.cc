/*
 * Checks what the status screen shows, read from the screen model as row text and cell colours.
 * Most tests write a configuration, a door list and logs, run them in process, and compare rows
 * built from fixed labels with values placed at 1-based columns. Two tests skip the run and call
 * display routines on records prepared by hand. Rows, cells and records can be read only after
 * run_in_process or direct_run, which create the runtime behind them.
 */
#include "stats/status_screen.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scan_board.h"

namespace norvane::testing {
namespace {

// Entry 0 belongs to row 4 and entry 16 to row 20. The labels are 39 characters wide, so values
// start at column 40, except the label of row 17, whose 27 characters let its values start at
// column 28.
const std::vector<std::string> kLabels = {
    "Total Calls............................", "Average Time/Call (Mins)..Total (Mins).",
    "300 Baud Calls.........................", "1200 Baud Calls........................",
    "2400 Baud Calls........................", "9600/19200 Baud Calls..................",
    "Bulletins Read.........................", "ANSI Selected..........................",
    "Messages Left..........................", "Sysop Paged............................",
    "Doors Entered..........................", "Downloaded Files.......................",
    "Uploaded Files.........................", "Calls By Node..............",
    "Comments Left..........................", "New Users..............................",
    "Node Chat Entered......................"};
const std::string kTimeDate = "Time/Date being read now...............";

// The label of rows 4 to 20.
std::string label(int row) { return kLabels[row - 4]; }

// `text` put into `line` from 1-based `column`, blanks filling any gap.
std::string place(std::string line, int column, const std::string& text) {
  // Column 40 becomes index 39. For row 5, a 42-character line given " 48" at column 50 grows to
  // 52 characters, with blanks in columns 43 to 49.
  std::size_t at = column - 1;
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
  return line;
}

class StatusScreenTest : public BoardTest {
 protected:
  void expect_cell(int r, int c, int foreground, int background) {
    const textrt::Cell& cell = screen().cell(r, c);
    EXPECT_EQ(cell.foreground, foreground) << "row " << r << ", column " << c;
    EXPECT_EQ(cell.background, background) << "row " << r << ", column " << c;
  }
  // Call this before run_in_process, which reads these files. Just node 1 has a log, so a test's
  // counts come from the lines it passes.
  void board(const std::vector<std::string>& node1) {
    write_lines("CFG.TXT", config_lines("A.LOG", "NONE", "NONE"));
    write_lines("DOORS.LST", {"LORD,x"});
    write_lines("A.LOG", node1);
  }
};

TEST_F(StatusScreenTest, LayoutWithNothingScanned) {
  write_lines("CFG.TXT", config_lines("NONE", "NONE", "NONE"));
  write_lines("DOORS.LST", {"LORD,x"});
  ASSERT_EQ(run_in_process(), 0);
  EXPECT_EQ(row(1), "                    Norvane V1.00");
  EXPECT_EQ(row(2), "Line #:");
  EXPECT_EQ(row(3), "Reading File:");
  for (int r = 4; r <= 20; ++r) EXPECT_EQ(row(r), label(r)) << "row " << r;
  EXPECT_EQ(row(21), "");
  EXPECT_EQ(row(22), "");
  EXPECT_EQ(row(23), kTimeDate);

  // The title starts at column 21, after 20 blanks. Labels are 15 on 1, and that colour ends
  // exactly at their last dot.
  expect_cell(1, 21, 15, 0);
  expect_cell(2, 1, 15, 0);
  expect_cell(4, 1, 15, 1);
  expect_cell(4, 39, 15, 1);
  expect_cell(4, 40, 7, 0);  // a line end does not colour the rest of the row
  expect_cell(17, 27, 15, 1);
  expect_cell(17, 28, 7, 0);
  expect_cell(21, 1, 7, 0);
  expect_cell(23, 39, 15, 1);
}

// Row 9 shows how shorter rates leave old digits standing: 1877 overwritten by 230 gives 2307, and
// that overwritten by 110 gives 1107.
TEST_F(StatusScreenTest, NormalBoardShowsEveryCountInItsPlace) {
  std::filesystem::path fixtures = std::filesystem::path(TEST_SOURCE_DIR) / "stats/fixtures/scan";
  for (const char* name : {"NODE1.LOG", "NODE2.LOG", "NODE3.LOG", "DOORS.LST"}) {
    std::filesystem::copy_file(fixtures / name, at(name));
  }
  write_lines("CFG.TXT", config_lines("NODE1.LOG", "NODE2.LOG", "NODE3.LOG"));
  ASSERT_EQ(run_in_process(), 0);

  auto value = [](int r, const std::string& count) { return place(label(r), 40, count); };
  auto panel = [](const std::string& left, const std::string& text) {
    return place(left, 55, text);
  };
  EXPECT_EQ(row(1), "                    Norvane V1.00");
  EXPECT_EQ(row(2), "Line #: 27");
  EXPECT_EQ(row(3), "Reading File: NODE3.LOG");
  EXPECT_EQ(row(4), value(4, " 3"));
  // 48 minutes over 3 calls give the average of 16.
  EXPECT_EQ(row(5), place(value(5, " 16"), 50, " 48"));
  EXPECT_EQ(row(6), value(6, " 1"));
  EXPECT_EQ(row(7), value(7, " 1"));
  EXPECT_EQ(row(8), panel(value(8, " 1"), "- Zmodem/Puma Status -"));
  // The rate texts 1877, 230 and 110 were written over each other.
  EXPECT_EQ(row(9), panel(value(9, " 1"), " Reading  - 1107"));
  EXPECT_EQ(row(10), panel(value(10, " 1"), " 1200 Baud- 110 cps max"));
  EXPECT_EQ(row(11), panel(value(11, " 3"), " 1200 Baud- 110 cps avg"));
  EXPECT_EQ(row(12), value(12, " 1"));
  EXPECT_EQ(row(13), panel(value(13, " 1"), " 2400 Baud- 230 cps max"));
  EXPECT_EQ(row(14), panel(place(value(14, " 4"), 46, "lord"), " 2400 Baud- 230 cps avg"));
  EXPECT_EQ(row(15), value(15, " 2"));
  EXPECT_EQ(row(16), panel(value(16, " 1"), " 9600 Baud- 0 cps max"));
  EXPECT_EQ(row(17), panel(place(label(17), 28, "1: 1   2: 1   3: 1"), " 9600 Baud- 0 cps avg"));
  EXPECT_EQ(row(18), value(18, " 1"));
  EXPECT_EQ(row(19), panel(value(19, " 1"), "14400 Baud- 1877 cps max"));
  EXPECT_EQ(row(20), panel(value(20, " 1"), "14400 Baud- 1877 cps avg"));
  EXPECT_EQ(row(21), "      (D) BIG.ZIP  Completed using P (B)  T/E=1  CPS=110");
  EXPECT_EQ(row(22), "");
  EXPECT_EQ(row(23), kTimeDate + "23:59   09-08-93");

  expect_cell(14, 46, 15, 0);
  // Six leading blanks put the transfer line's bracket at column 7, and its 56 characters with 20
  // blanks end at column 76.
  expect_cell(21, 7, 14, 0);
  expect_cell(21, 76, 14, 0);  // the line's 20 blanks are written too
  expect_cell(23, 40, 15, 1);
  expect_cell(23, 55, 15, 1);
  // The panel's title has no blue, while the rows below it colour eleven columns, 55 to 65, even
  // in spacer row 12, and go on in 15 on 0 from column 66.
  expect_cell(8, 55, 15, 0);
  expect_cell(9, 55, 15, 1);
  expect_cell(9, 66, 15, 0);
  expect_cell(12, 65, 15, 1);
  expect_cell(20, 65, 15, 1);
  expect_cell(20, 66, 15, 0);
  EXPECT_EQ(screen().foreground(), 15);
  EXPECT_EQ(screen().background(), 0);
}

TEST_F(StatusScreenTest, AverageShowsTheUnroundedQuotient) {
  board({"09-06-93 (12:32) (1) A B (2400) X", "09-06-93 (13:32) (1) C D (2400) X",
         "      Minutes Used: 7"});
  ASSERT_EQ(run_in_process(), 0);
  // 7 minutes over 2 calls are 3.5 on the screen but 3 in the record, so the shown text cannot be
  // rebuilt from minutes_average.
  EXPECT_EQ(run().totals.minutes_average, 3);
  EXPECT_EQ(row(5), place(place(label(5), 40, " 3.5     "), 50, " 7"));
}

TEST_F(StatusScreenTest, ShortTransferLineStaysOnRowTwenty) {
  board({"09-06-93 (12:32) (1) A B (2400) X", "(D) using Z CPS=0"});
  ASSERT_EQ(run_in_process(), 0);
  // Columns 41 to 57 overlap the panel, which starts at column 55, so this check would also fail
  // if a zero rate drew the panel.
  EXPECT_EQ(row(20), place(label(20), 41, "(D) using Z CPS=0"));
  EXPECT_EQ(row(21), "");
  expect_cell(20, 41, 14, 0);
  expect_cell(20, 77, 14, 0);  // 17 characters and 20 blanks from column 41
  expect_cell(20, 78, 7, 0);
  EXPECT_EQ(run().transfers.transfer_seen, 0);
}

// The panel as shown again after its cells moved (a scroll) or were written
// over: every row back in place, and each showing made as many steps as
// writing every row does (the title's 2 and 5 for each of 12 rows).
TEST_F(StatusScreenTest, TransferPanelShownAgainAfterItsCellsChanged) {
  StatsRun& r = direct_run();
  textrt::Runtime& rt = runtime();
  draw_status_screen(r);
  r.transfers.rate_text = "1877";
  r.transfers.rates[kRate1200] = {.max = 148, .average = 97};
  r.transfers.rates[kRate14400] = {.max = 2199, .average = 1638};
  std::vector<std::pair<int, std::string>> panel = {
      {8, "- Zmodem/Puma Status -"},     {9, " Reading  - 1877"}, {10, " 1200 Baud- 148 cps max"},
      {11, " 1200 Baud- 97 cps avg"},    {12, "           "},     {13, " 2400 Baud- 0 cps max"},
      {14, " 2400 Baud- 0 cps avg"},     {15, "           "},     {16, " 9600 Baud- 0 cps max"},
      {17, " 9600 Baud- 0 cps avg "},    {18, "           "},     {19, "14400 Baud- 2199 cps max"},
      {20, "14400 Baud- 1638 cps avg "},
  };
  // Index 54 is column 55. Only as many characters as the expected text has are compared, so
  // anything further right goes unchecked.
  auto expect_panel = [&](const char* when) {
    for (const auto& [row_number, text] : panel) {
      EXPECT_EQ(screen().row_bytes(row_number).substr(54, text.size()), text)
          << when << ", row " << row_number;
    }
    EXPECT_EQ(screen().row(), 21) << when;
    EXPECT_EQ(screen().column(), 1) << when;
  };
  // The changes run in order on one screen and are not undone, so the rate 230 has to stay last:
  // the rows expected before it show 0 for that class.
  const std::vector<std::function<void()>> changes = {
      [] {},                                     // nothing: the rows are left out
      [&] { rt.write_text(textrt::line_end); },  // the screen scrolls
      [&] {
        rt.set_cursor(15, 60);
        rt.write_text("xx");
      },                                                // a row written over
      [&] { r.transfers.rates[kRate2400].max = 230; },  // a figure changes
  };
  for (std::size_t k = 0; k < changes.size(); ++k) {
    rt.set_cursor(24, 1);
    changes[k]();
    if (k == 3) panel[5] = {13, " 2400 Baud- 230 cps max"};
    rt.set_color(15, 0);
    // The counter runs on, so the steps are taken as a difference: 2 for the title and 12 times 5
    // make 62, even when unchanged rows are left out.
    const uint32_t steps = rt.steps_entered();
    show_transfer_panel(r);
    EXPECT_EQ(rt.steps_entered() - steps, 62u) << "change " << k;
    expect_panel(("change " + std::to_string(k)).c_str());
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(StatusScreenTest, LineCountRunsOnOverEveryLog) {
  std::vector<std::string> ten(10, "a line");
  write_lines("CFG.TXT", config_lines("A.LOG", "B.LOG", "C.LOG"));
  write_lines("DOORS.LST", {"LORD,x"});
  for (const char* name : {"A.LOG", "B.LOG", "C.LOG"}) write_lines(name, ten);
  ASSERT_EQ(run_in_process(), 0);
  // Three logs of 10 lines give 30; a count restarted for each log would show 10.
  EXPECT_EQ(row(2), "Line #: 30");
  EXPECT_EQ(row(3), "Reading File:");  // no call line, so no path shown
}

TEST_F(StatusScreenTest, ExcludedDoorLeavesTheHigherCountShown) {
  board({"      Opened Door (LORD) at 12:40", "      Opened Door (HIDDEN) at 12:50"});
  ASSERT_EQ(run_in_process(), 0);
  EXPECT_EQ(run().totals.doors_entered, 1);
  // The count 2 is on the screen before HIDDEN is taken back to 1 in the record, and nothing
  // redraws it.
  EXPECT_EQ(row(14), place(place(label(14), 40, " 2"), 46, "LORD"));
}

TEST_F(StatusScreenTest, LogPathTooLongForRowThreeStartsRowFour) {
  const std::string path = std::string(66, 'N') + ".LOG";  // 70 characters
  write_lines("CFG.TXT", config_lines(path, "NONE", "NONE"));
  write_lines("DOORS.LST", {"LORD,x"});
  write_lines(path, {"09-06-93 (12:32) (1) A B (2400) X"});
  ASSERT_EQ(run_in_process(), 0);
  // Behind the 13-character label and a blank, the path would end at column 84 of an 80-column
  // row, so it moves down whole.
  EXPECT_EQ(row(3), "Reading File:");
  // The path from row 4, column 1, then the call count over its columns 40-42.
  EXPECT_EQ(row(4), path.substr(0, 39) + " 1 " + path.substr(42));
  expect_cell(4, 1, 15, 0);
  expect_cell(4, 70, 15, 0);
}

// (1200) has no colon, so taking the call time fails while the colours are 15 on 1, and the trap
// writes its count in them. The refresh then goes on, writes the date and restores 15 on 0.
TEST_F(StatusScreenTest, FailureInsideTheTimeRefreshShowsTheCountOnBlue) {
  board({"09-06-93 (1200) RAY COOK"});
  ASSERT_EQ(run_in_process(), 0);
  EXPECT_EQ(row(22), "Errors:  1");
  expect_cell(22, 1, 15, 1);
  expect_cell(22, 10, 15, 1);
  // No call time was ever taken: the empty text, three blanks and the date.
  EXPECT_EQ(row(23), kTimeDate + "   09-06-93");
  expect_cell(23, 40, 15, 1);
  expect_cell(23, 50, 15, 1);
  EXPECT_EQ(screen().foreground(), 15);
  EXPECT_EQ(screen().background(), 0);
}

// The 9 set here is shown as 10 because the routine takes in the new failure itself. It leaves the
// cursor at row 23, column 40, where the time is written, so a refresh interrupted by the failure
// continues in its place.
TEST_F(StatusScreenTest, TrapShowsTheCountInTheColourOfTheMoment) {
  StatsRun& r = direct_run();
  r.error_count = 9;
  show_error_count(r);
  EXPECT_EQ(row(22), "Errors:  10");
  EXPECT_EQ(screen().row(), 23);
  EXPECT_EQ(screen().column(), 40);
  expect_cell(22, 1, 15, 0);
}

}  // namespace
}  // namespace norvane::testing
