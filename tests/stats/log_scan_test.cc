/*
 * Tests the scan of a board's node logs at three depths: the marker search within one line, the
 * sorting of one line into counters, and whole runs over files on disk. The search tests expect
 * the exact set of marker bits, first for listed lines, then against a slow plain search and with
 * each form of the byte-pair filter that picks candidate positions. The board tests write a
 * configuration, a door list and logs, run in process, then compare counters, screen rows and the
 * error file. The last test reads one busy log with two kinds of line end and expects both reading
 * paths to leave the same frames, steps and totals.
 */
#include "stats/log_scan.h"

#include <filesystem>
#include <string>
#include <vector>

#include "scan_board.h"
#include "stats/pair_filter.h"
#include "tests/support/case_names.h"
#include "tests/support/draws.h"
#include "tests/support/frame_recorder.h"

namespace norvane::testing {
namespace {

// --- which markers a line holds ---

struct MarkerCase {
  const char* line;
  // The whole set of bits the line must give, joined with "|"; 0 means that no marker may be
  // found. The comparison is exact, so an extra bit fails the case just as a missing one does.
  uint32_t markers;
};

class FindMarkersTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(FindMarkersTest, FindsEachMarkerAnywhereInExactCase) {
  EXPECT_EQ(find_markers(GetParam().line), GetParam().markers) << GetParam().line;
}

// Near misses stand beside the hits. The closing parenthesis must follow the digits, so "(12000)"
// belongs to the 9600 group and not to 1200, while "(09600)" and "(9600EE)" give nothing. "(4800)"
// is no known speed. Two speeds of the group on one line set a single shared bit, and "(G)" needs
// a blank on both sides, so it fails at either end of a line.
INSTANTIATE_TEST_SUITE_P(
    Lines, FindMarkersTest,
    ::testing::Values(
        MarkerCase{"09-06-93 (12:32) (3) RAY COOK (14400E) (G) JACKSON, TN",
                   kMark9600Group | kMarkAnsi},
        MarkerCase{"      (D) SHOWFR11.ZIP  Completed using Z (B)  T/E=1  CPS=1877",
                   kMarkDownload | kMarkTransfer},
        MarkerCase{"      (U) NEWS.ZIP  Aborted using p (B)  CPS=12", kMarkUpload | kMarkTransfer},
        MarkerCase{"(1200)", kMark1200}, MarkerCase{"x (2400) y", kMark2400},
        MarkerCase{"(1200)(2400)", kMark1200 | kMark2400},
        MarkerCase{"(19200) and (9600)", kMark9600Group}, MarkerCase{"(9600E)", kMark9600Group},
        MarkerCase{"(19200E)", kMark9600Group}, MarkerCase{"(12000)", kMark9600Group},
        MarkerCase{"(16800E)", kMark9600Group}, MarkerCase{"(21600)", kMark9600Group},
        MarkerCase{"(24000E)", kMark9600Group}, MarkerCase{"(26400)", kMark9600Group},
        MarkerCase{"(28800E)", kMark9600Group}, MarkerCase{"(31200)", kMark9600Group},
        MarkerCase{"(33600E)", kMark9600Group}, MarkerCase{"(38400)", kMark9600Group},
        MarkerCase{"(57600E)", kMark9600Group}, MarkerCase{"(115200)", kMark9600Group},
        MarkerCase{"(4800)", 0}, MarkerCase{"(09600)", 0}, MarkerCase{"(9600EE)", 0},
        MarkerCase{"(9600", 0}, MarkerCase{"(1200E)", 0}, MarkerCase{"(2400E)", 0},
        MarkerCase{"(300)", kMark300}, MarkerCase{"(300E)", 0},
        MarkerCase{"Bulletin Read: 3", kMarkBulletin}, MarkerCase{"Bulletins", kMarkBulletin},
        MarkerCase{"bulletin", 0}, MarkerCase{"x (G) y", kMarkAnsi}, MarkerCase{"(G) y", 0},
        MarkerCase{"x (G)", 0}, MarkerCase{"Message Left: 12", kMarkMessage},
        MarkerCase{"Message Left 12", 0}, MarkerCase{"Operator Paged at 12:00", kMarkPaged},
        MarkerCase{"Opened Door (LORD)", kMarkDoor}, MarkerCase{"Opened DOOR (LORD)", kMarkDoor},
        MarkerCase{"opened door (LORD)", 0}, MarkerCase{"Opened door (LORD)", 0},
        MarkerCase{"Minutes Used: 15", kMarkMinutes}, MarkerCase{"(D)x", 0},
        MarkerCase{"Off Abnormally", kMarkAbnormal}, MarkerCase{"Comment Left: 1", kMarkComment},
        MarkerCase{"Completed", 0}, MarkerCase{"NEW USER", kMarkNewUser}, MarkerCase{"New User", 0},
        MarkerCase{"x using z", kMarkTransfer}, MarkerCase{"x using P", kMarkTransfer},
        MarkerCase{"x using X", 0}, MarkerCase{"using Z", 0}, MarkerCase{"x using ", 0},
        MarkerCase{"Node CHAT entered at 12:00", kMarkNodeChat},
        MarkerCase{"Node CHAT ended at 12:00", 0}, MarkerCase{"", 0},
        MarkerCase{"      Sorry, (D) X.ZIP", kMarkSorry | kMarkDownload}, MarkerCase{"Sorry", 0},
        MarkerCase{"sorry,", 0},
        MarkerCase{"**************************************************************", 0}),
    case_names::by([](const MarkerCase& c) { return std::string(c.line); }));

// The fast filter flags the first two bytes of every marker of the table and
// "(" with every digit; a marker missing from the filter would never be found.
TEST(MarkerTableTest, FilterFlagsTheFirstTwoBytesOfEveryMarker) {
  // A row's text needs at least two bytes here, since the filter judges a position by the pair
  // that starts there.
  for (const Marker& m : kMarkers) {
    EXPECT_TRUE(filter_flags(m.text[0], m.text[1])) << m.text;
  }
  for (const Speed& speed : kSpeeds) {
    EXPECT_TRUE(filter_flags('(', speed.digits[0])) << speed.digits;
  }
  for (char digit = '0'; digit <= '9'; ++digit) EXPECT_TRUE(filter_flags('(', digit)) << digit;
  // Pairs that come close must stay unflagged: a parenthesis without a digit, letters in the wrong
  // case, and the two blanks that indented log lines are full of.
  for (const char* other : {"((", "(a", "bu", "Us", "MI", "  ", "Oo"}) {
    EXPECT_FALSE(filter_flags(other[0], other[1])) << other;
  }
}

// Every row of the table is found in the middle of a line, and only with the
// blank before it and the protocol after it where the row asks for them.
TEST(MarkerTableTest, EachRowIsFoundWithItsNeighbours) {
  for (const Marker& m : kMarkers) {
    const std::string text(m.text);
    const std::string after = m.protocol_follows ? "Z rest" : " rest";
    // Equality with the row's bit also proves that neither the time in front nor the text behind
    // sets another marker. A row that wants a protocol letter gets "Z" straight after its text;
    // the others get a blank.
    EXPECT_EQ(find_markers("12:00 " + text + after), m.bit) << text;
    // The "x" takes the place of the blank and touches the marker, so the row's text is present
    // but must be refused.
    if (m.blank_before) {
      EXPECT_EQ(find_markers("12:00x" + text + after), 0u) << text;
    }
    if (m.protocol_follows) {
      EXPECT_EQ(find_markers("12:00 " + text + "X rest"), 0u) << text;
    }
  }
  for (const Speed& speed : kSpeeds) {
    const std::string digits(speed.digits);
    EXPECT_EQ(find_markers("12:00 (" + digits + ") x"), speed.bit) << digits;
    // The "E" form counts only for rows marked error_corrected: "(9600E)" sets the 9600 group,
    // while "(2400E)" must give 0 although "(2400)" is a marker.
    EXPECT_EQ(find_markers("12:00 (" + digits + "E) x"), speed.error_corrected ? speed.bit : 0u)
        << digits;
  }
}

// --- the scan over a board ---

class LogScanTest : public BoardTest {
 protected:
  // Sets up the files of a run. An empty list makes that node "NONE" in the configuration and
  // writes no log for it, so a test that wants a log with no bytes passes a placeholder line and
  // overwrites the file afterwards.
  void board(const std::vector<std::string>& node1, const std::vector<std::string>& node2 = {},
             const std::vector<std::string>& node3 = {}) {
    write_lines("CFG.TXT",
                config_lines(node1.empty() ? "NONE" : "A.LOG", node2.empty() ? "NONE" : "B.LOG",
                             node3.empty() ? "NONE" : "C.LOG"));
    write_lines("DOORS.LST", {"LORD,x", "TW2002,x", "MAIL,x"});
    if (!node1.empty()) write_lines("A.LOG", node1);
    if (!node2.empty()) write_lines("B.LOG", node2);
    if (!node3.empty()) write_lines("C.LOG", node3);
  }
  // Returns what the run added to DOORS.ERR after the door names and the separator. It fits only
  // boards made by board(), whose three doors form the expected head. The start is capped at the
  // file's size because substr throws when it begins past the end; a short file then fails the
  // check above it and yields an empty string.
  std::string errors_logged() {
    std::string bytes = read("DOORS.ERR");
    std::string head = "LORD\r\nTW2002\r\nMAIL\r\n" + kSeparator + kCrLf;
    EXPECT_TRUE(bytes.starts_with(head));
    return bytes.substr(std::min(head.size(), bytes.size()));
  }
};

TEST_F(LogScanTest, NormalBoardCountsEveryMarkerKind) {
  std::filesystem::path fixtures = std::filesystem::path(TEST_SOURCE_DIR) / "stats/fixtures/scan";
  for (const char* name : {"NODE1.LOG", "NODE2.LOG", "NODE3.LOG", "DOORS.LST"}) {
    std::filesystem::copy_file(fixtures / name, at(name));
  }
  write_lines("CFG.TXT", config_lines("NODE1.LOG", "NODE2.LOG", "NODE3.LOG"));

  ASSERT_EQ(run_in_process(), 0);
  const CallTotals& t = run().totals;
  // The call at 300 is left out of the total: 1200, 2400 and the 9600 group give one each, so 3.
  // The average divides by that total, 48 / 3 = 16.
  EXPECT_EQ(t.total_calls, 3);
  EXPECT_EQ(t.calls_300, 1);
  EXPECT_EQ(t.calls_1200, 1);  // the Sorry line's (1200) is not counted
  EXPECT_EQ(t.calls_2400, 1);
  EXPECT_EQ(t.calls_9600, 1);
  EXPECT_EQ(t.minutes_total, 48);
  EXPECT_EQ(t.minutes_average, 16);
  EXPECT_EQ(t.bulletins_read, 1);
  EXPECT_EQ(t.ansi_selected, 3);
  EXPECT_EQ(t.messages_left, 1);
  EXPECT_EQ(t.sysop_paged, 1);
  EXPECT_EQ(t.doors_entered, 4);  // five door lines, one of them the excluded door
  EXPECT_EQ(t.downloads, 2);
  EXPECT_EQ(t.uploads, 1);
  EXPECT_EQ(t.abnormal_logoffs, 1);
  EXPECT_EQ(t.comments_left, 1);
  EXPECT_EQ(t.new_users, 1);
  EXPECT_EQ(t.node_chats, 1);
  EXPECT_EQ(t.node_calls, (std::array<Single, 3>{1, 1, 1}));

  const ScanState& s = run().scan;
  EXPECT_EQ(s.lines_read, 27);
  EXPECT_EQ(s.first_log_date, "09-06-93");
  EXPECT_EQ(s.report_date, "12-21-93");
  EXPECT_EQ(s.log_line, "      Minutes Used: 9");
  EXPECT_EQ(s.speed_class, 0);  // cleared by the last transfer; a 300 call sets no class

  // Slots follow the order of DOORS.LST. Of the four doors entered only two land in a slot; the
  // other two, QWK and lord, are not in the list.
  std::array<Single, 26> uses{};
  uses[0] = 1;  // LORD
  uses[1] = 1;  // TW2002
  EXPECT_EQ(run().doors.door_uses, uses);
  std::array<Single, 24> hours{};
  // One hour for each of the three calls in the total.
  hours[9] = hours[12] = hours[23] = 1;
  EXPECT_EQ(run().hours.hour_calls, hours);
  EXPECT_EQ(run().transfers.transfer_seen, 1);
  EXPECT_EQ(run().transfers.rates[kRate14400].max, 1877);
  EXPECT_EQ(run().transfers.rates[kRate2400].average, 230);
  EXPECT_EQ(run().transfers.rates[kRate1200].average, 110);

  // Names that match no listed door are appended after the separator. The match is by exact case,
  // so "lord" is logged although LORD is in the list.
  EXPECT_EQ(read("DOORS.ERR"), "LORD\r\nTW2002\r\nMAIL\r\n" + kSeparator + "\r\nQWK\r\nlord\r\n");
}

TEST_F(LogScanTest, LineWithTwoSpeedMarkersCountsBothAndOneHour) {
  // The first line adds two calls, one for each speed, but only one to hour 14. In the second line
  // both speeds belong to the 9600 group, so it adds one call, which makes 3 in all.
  board({"09-06-93 (14:05) (1) A B (1200) (2400) X", "09-06-93 (15:10) (1) A B (19200) (9600) X"});
  ASSERT_EQ(run_in_process(), 0);
  const CallTotals& t = run().totals;
  EXPECT_EQ(t.calls_1200, 1);
  EXPECT_EQ(t.calls_2400, 1);
  EXPECT_EQ(t.calls_9600, 1);
  EXPECT_EQ(t.total_calls, 3);
  EXPECT_EQ(run().hours.hour_calls[14], 1);
  EXPECT_EQ(run().hours.hour_calls[15], 1);
  EXPECT_EQ(run().scan.speed_class, 9600);
  EXPECT_EQ(run().scan.hour_pending, 0);
}

TEST_F(LogScanTest, LineWithTwoSpeedMarkersKeepsTheLaterClass) {
  // Classifies a single line without a whole run, so the speed class can be seen before a later
  // line changes it. The 2400 marker is handled after the 1200 one and overwrites its class.
  StatsRun& r = direct_run();
  r.scan.log_line = "09-06-93 (14:05) (1) A B (1200) (2400) X";
  classify_line(r);
  EXPECT_EQ(r.scan.speed_class, 2400);
  EXPECT_EQ(r.totals.total_calls, 2);
  EXPECT_EQ(r.hours.hour_calls[14], 1);
  // No labels were drawn, so the row holds just the figure, behind 39 blanks where a full run
  // shows "Total Calls" and its dots.
  EXPECT_EQ(row(4), std::string(39, ' ') + " 2");
  EXPECT_EQ(row(7), std::string(39, ' ') + " 1");
  EXPECT_EQ(row(8), std::string(39, ' ') + " 1");
}

TEST_F(LogScanTest, FastModemSpeedsCountAsNinetySixHundredCalls) {
  // Three different speeds end in one counter, and each call is followed by its minutes: (10 + 20
  // + 30) / 3 = 20.
  board({"09-06-93 (14:05) (1) A B (14400E) (G) X", "      Minutes Used: 10",
         "09-06-93 (15:10) (1) C D (38400) (G) X", "      Minutes Used: 20",
         "09-06-93 (16:10) (1) E F (16800) (G) X", "      Minutes Used: 30"});
  ASSERT_EQ(run_in_process(), 0);
  EXPECT_EQ(run().totals.calls_9600, 3);
  EXPECT_EQ(run().totals.total_calls, 3);
  EXPECT_EQ(run().totals.minutes_average, 20);
  EXPECT_EQ(errors_logged(), "");
}

TEST_F(LogScanTest, SorryLineIsCountedAndDatedButNotClassified) {
  // The refused line carries a speed, a " (G) " and "Bulletin", which would each count on another
  // line. It still supplies the first log date, so the date has to be taken before the line is
  // turned away.
  board({"12-01-93 (10:00) (1) Sorry, X (1200) (G) Bulletin", "12-02-93 (11:00) (1) A B (2400) X"});
  ASSERT_EQ(run_in_process(), 0);
  EXPECT_EQ(run().scan.lines_read, 2);
  EXPECT_EQ(run().scan.first_log_date, "12-01-93");
  EXPECT_EQ(run().totals.calls_1200, 0);
  EXPECT_EQ(run().totals.ansi_selected, 0);
  EXPECT_EQ(run().totals.bulletins_read, 0);
  EXPECT_EQ(run().totals.total_calls, 1);
}

TEST_F(LogScanTest, FirstLogDateComesFromTheFirstDatedLineInNodeOrder) {
  // Node 1 has no dated line, so the date comes from the second line of node 2. The date in node 3
  // is earlier in the calendar but is read later and must not replace it.
  board({"*****", "no date here"}, {"X", "09-10-93 (10:00) (2) A B (2400) X"},
        {"01-01-90 (10:00) (3) C D (2400) X"});
  ASSERT_EQ(run_in_process(), 0);
  EXPECT_EQ(run().scan.first_log_date, "09-10-93");
  EXPECT_EQ(run().scan.report_date, "12-21-93");
  EXPECT_EQ(run().scan.date_found, 1);
}

TEST_F(LogScanTest, EmptyLogAddsOneLineAndOneErrorWithItsPath) {
  board({"line one", "line two"}, {"unused"}, {"a", "b", "c"});
  // Emptied only now, because board() would have set the node to "NONE" for an empty list. The
  // count is 2 + 1 + 3 = 6: the failed read of the empty log still counts as a line.
  write("B.LOG", "");
  ASSERT_EQ(run_in_process(), 0);
  EXPECT_EQ(run().scan.lines_read, 6);
  EXPECT_EQ(errors_logged(), "ERROR: 62 B.LOG\r\n");
  EXPECT_EQ(row(2), "Line #: 6");
  EXPECT_EQ(row(22), "Errors:  1");
}

// The board's calls appended after a Ctrl-Z that a DOS editor left are
// counted; the Ctrl-Z bytes DOS writes at the end of a log make no line.
TEST_F(LogScanTest, CallsAfterAStrayCtrlZAreCounted) {
  // The placeholders only get A.LOG and B.LOG into the configuration; both files are replaced
  // below.
  board({"unused"}, {"unused"});
  // The second Ctrl-Z splits the words "Minutes Used", so the 5 minutes are counted only if the
  // byte is dropped before the markers are looked for: 15 + 5 = 20.
  write("A.LOG", crlf_lines({"09-06-93 (12:32) (1) RAY COOK (2400) (G) JACKSON, TN",
                             "      Minutes Used: 15"}) +
                     "\x1a" +
                     crlf_lines({"09-07-93 (08:10) (1) ANN LEE (9600) (G) TULSA, OK",
                                 "      Minutes\x1a Used: 5"}) +
                     "\x1a\x1a");
  // The leading Ctrl-Z would push the node digit out of column 19 if it stayed in the line. The
  // call counted for node 2 shows that it is gone.
  write("B.LOG",
        "\x1a" + crlf_lines({"09-08-93 (21:00) (2) JOE HILL (1200) (G) AMES, IA"}) + "\x1a");
  ASSERT_EQ(run_in_process(), 0);
  const CallTotals& t = run().totals;
  EXPECT_EQ(t.total_calls, 3);
  EXPECT_EQ(t.calls_1200, 1);
  EXPECT_EQ(t.calls_2400, 1);
  EXPECT_EQ(t.calls_9600, 1);
  EXPECT_EQ(t.minutes_total, 20);
  EXPECT_EQ(t.node_calls, (std::array<Single, 3>{2, 1, 0}));
  EXPECT_EQ(run().scan.lines_read, 5);
  EXPECT_EQ(errors_logged(), "");
  EXPECT_EQ(row(4), "Total Calls............................ 3");
}

TEST_F(LogScanTest, MinutesBeforeAnyCallLogTwoFailuresEach) {
  // A call at 300 does not enter the total, so both minute lines divide by zero calls. 0 over 0
  // logs error 6 and 5 over 0 logs error 11, each twice. The minutes are added before the
  // division, so the total still reaches 5 while the average stays 0.
  board({"09-06-93 (12:32) (1) OLD MAN (300) (G) AUSTIN, TX", "      Minutes Used: 0",
         "      Minutes Used: 5"});
  ASSERT_EQ(run_in_process(), 0);
  EXPECT_EQ(errors_logged(),
            "ERROR: 6       Minutes Used: 0\r\n"
            "ERROR: 6       Minutes Used: 0\r\n"
            "ERROR: 11       Minutes Used: 5\r\n"
            "ERROR: 11       Minutes Used: 5\r\n");
  EXPECT_EQ(run().totals.minutes_total, 5);
  EXPECT_EQ(run().totals.minutes_average, 0);
  EXPECT_EQ(run().totals.total_calls, 0);
  // The average place was never written; the total was.
  EXPECT_EQ(row(5), "Average Time/Call (Mins)..Total (Mins)." + std::string(11, ' ') + "5");
}

TEST_F(LogScanTest, CallWithoutTimeAndDoorWithoutNameAreLoggedAndSkipped) {
  // The first line has no "(hh:mm)" to take an hour from. A failure drops only the part that
  // needed the missing text: the call still adds to the 1200 counter and the door line still adds
  // to the doors entered.
  board({"09-06-93 (1200) RAY COOK", "      Opened Door (LORD)"});
  ASSERT_EQ(run_in_process(), 0);
  EXPECT_EQ(errors_logged(),
            "ERROR: 5 09-06-93 (1200) RAY COOK\r\n"
            "ERROR: 5       Opened Door (LORD)\r\n");
  EXPECT_EQ(row(22), "Errors:  2");
  // No call time was ever taken: the empty one counts in hour 0.
  EXPECT_EQ(run().hours.hour_calls[0], 1);
  EXPECT_EQ(run().totals.calls_1200, 1);
  // No door name was ever taken: the empty one is counted in the first empty
  // slot, past the three listed doors.
  EXPECT_EQ(run().doors.door_uses[0], 0);
  EXPECT_EQ(run().doors.door_uses[3], 1);
  EXPECT_EQ(run().totals.doors_entered, 1);
}

// The minute number is read from the four characters after the first colon.
struct MinutesCase {
  const char* line;
  Single minutes;
  Single average;  // of the minutes over two calls, rounded down
};

// BoardTest already brings in the test base class, so the parameter comes through
// WithParamInterface; TestWithParam would bring that base in a second time.
class MinutesStepTest : public BoardTest, public ::testing::WithParamInterface<MinutesCase> {};

TEST_P(MinutesStepTest, ReadsFourCharactersAfterTheFirstColon) {
  StatsRun& r = direct_run();
  // Gives the average a divisor. With no calls the division would fail and log errors, and the
  // check for an empty error list could not hold.
  r.totals.total_calls = 2;
  r.scan.log_line = GetParam().line;
  classify_line(r);
  EXPECT_EQ(r.totals.minutes_total, GetParam().minutes);
  EXPECT_EQ(r.totals.minutes_average, GetParam().average);
  EXPECT_TRUE(errors_.empty());
}

// The blank after the colon uses up one of the four characters: ": 12345" reads " 123", which
// gives 123 and 123 / 2 = 61, while ":12345" reads "1234". Without a colon the reading starts at
// the head of the line, so "12  Minutes Used" gives 12 and "Minu" gives 0.
INSTANTIATE_TEST_SUITE_P(Lines, MinutesStepTest,
                         ::testing::Values(MinutesCase{"      Minutes Used: 15", 15, 7},
                                           MinutesCase{"      Minutes Used:  7 more", 7, 3},
                                           MinutesCase{"      Minutes Used: 12345", 123, 61},
                                           MinutesCase{"      Minutes Used:12345", 1234, 617},
                                           MinutesCase{"12  Minutes Used", 12, 6},
                                           MinutesCase{"Minutes Used 9", 0, 0}),
                         case_names::by([](const MinutesCase& c) { return std::string(c.line); }));

// The node of a call is the character in column 19 of its " (G) " line.
struct NodeCase {
  const char* line;
  std::array<Single, 3> node_calls;
};

class NodeTallyTest : public BoardTest, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(NodeTallyTest, TakesTheNodeFromColumnNineteen) {
  StatsRun& r = direct_run();
  r.scan.log_line = GetParam().line;
  classify_line(r);
  EXPECT_EQ(r.totals.node_calls, GetParam().node_calls);
  EXPECT_EQ(r.totals.ansi_selected, 1);
}

// A digit outside 1 to 3 counts for no node, yet a letter in that column counts for node 1. So
// does a line that ends too soon: the last case is 18 characters long and has no column 19.
INSTANTIATE_TEST_SUITE_P(Lines, NodeTallyTest,
                         ::testing::Values(NodeCase{"09-07-93 (09:05) (1) ANN (G) X", {1, 0, 0}},
                                           NodeCase{"09-07-93 (09:05) (2) ANN (G) X", {0, 1, 0}},
                                           NodeCase{"09-07-93 (09:05) (3) ANN (G) X", {0, 0, 1}},
                                           NodeCase{"09-07-93 (09:05) (7) ANN (G) X", {0, 0, 0}},
                                           NodeCase{"09-07-93 (09:05) (X) ANN (G) X", {1, 0, 0}},
                                           NodeCase{"ABCDEFGHIJKLM (G) ", {1, 0, 0}}),
                         case_names::by([](const NodeCase& c) { return std::string(c.line); }));

TEST_F(LogScanTest, AllNodesNoneReadNoLogAndWriteThreeKindsOfBulletin) {
  write_lines("CFG.TXT", config_lines("NONE", "NONE", "NONE"));
  write_lines("DOORS.LST", {"LORD,x"});
  ASSERT_EQ(run_in_process(), 0);
  EXPECT_EQ(run().scan.lines_read, 0);
  // With no log read, the line still holds the last text read from the configuration.
  EXPECT_EQ(run().scan.log_line, "NONE");
  EXPECT_EQ(run().scan.first_log_date, "");
  EXPECT_EQ(read("DOORS.ERR"), "LORD\r\n" + kSeparator + kCrLf);
  for (const char* name : {"B1.TXT", "B2.TXT", "B3.TXT", "B1.ANS", "B2.ANS", "B3.ANS"}) {
    EXPECT_TRUE(exists(name)) << name;
  }
  EXPECT_FALSE(exists("B4.TXT"));
  EXPECT_FALSE(exists("B4.ANS"));
}

TEST_F(LogScanTest, SeenTransfersAddTheSummaryBulletins) {
  // One transfer line with a rate is enough. The test above, which reads no log, shows that B4 is
  // absent otherwise.
  board({"09-06-93 (12:32) (1) A B (2400) (G) X", "      (D) F.ZIP  Completed using Z  CPS=230"});
  ASSERT_EQ(run_in_process(), 0);
  EXPECT_TRUE(exists("B4.TXT"));
  EXPECT_TRUE(exists("B4.ANS"));
}

// Each marker is looked for as plain text anywhere in the line; the search
// that skips ahead must find exactly what these plain searches find, on lines
// pieced together from markers, near misses, blanks and other bytes, at every
// position and length.
uint32_t markers_by_plain_search(const std::string& line) {
  // The markers are spelled out again here instead of being taken from kMarkers and kSpeeds, so a
  // wrong row in those tables shows up as a difference. A new marker or speed has to be added in
  // both places.
  auto has = [&](std::string_view text) { return line.find(text) != std::string::npos; };
  uint32_t found = 0;
  if (has("(1200)")) found |= kMark1200;
  if (has("(2400)")) found |= kMark2400;
  for (const char* speed : {"9600", "12000", "14400", "16800", "19200", "21600", "24000", "26400",
                            "28800", "31200", "33600", "38400", "57600", "115200"}) {
    // The "E" is tried only for this group; 300, 1200 and 2400 are looked for with the plain
    // closing parenthesis alone.
    if (has("(" + std::string(speed) + ")") || has("(" + std::string(speed) + "E)")) {
      found |= kMark9600Group;
    }
  }
  if (has("Bulletin")) found |= kMarkBulletin;
  if (has(" (G) ")) found |= kMarkAnsi;
  if (has("Message Left:")) found |= kMarkMessage;
  if (has("Operator Paged")) found |= kMarkPaged;
  if (has("Opened Door") || has("Opened DOOR")) found |= kMarkDoor;
  if (has("Minutes Used")) found |= kMarkMinutes;
  if (has("(D) ")) found |= kMarkDownload;
  if (has("(U) ")) found |= kMarkUpload;
  if (has("Abnormally")) found |= kMarkAbnormal;
  if (has("Comment")) found |= kMarkComment;
  if (has("(300)")) found |= kMark300;
  if (has("NEW USER")) found |= kMarkNewUser;
  // Four protocol letters are accepted, each with the blank before "using".
  if (has(" using z") || has(" using Z") || has(" using p") || has(" using P")) {
    found |= kMarkTransfer;
  }
  if (has("Node CHAT ent")) found |= kMarkNodeChat;
  if (has("Sorry,")) found |= kMarkSorry;
  return found;
}

TEST(FindMarkersSearchTest, FindsWhatAPlainSearchFinds) {
  // Fragments can join into whole markers: "(", "12" and "00)" make "(1200)", "Opened" and " Door"
  // make a door marker, "Sorry" and "," a refusal. The NUL is built with a count, since a literal
  // "\0" would become an empty string.
  const std::vector<std::string> pieces = {"(1200)",
                                           "(2400)",
                                           "(9600)",
                                           "(14400E)",
                                           "(115200)",
                                           "(300)",
                                           "(96",
                                           "00)",
                                           "E)",
                                           "(",
                                           ")",
                                           " (G) ",
                                           "(G)",
                                           " (G",
                                           "Bulletin",
                                           "Bull",
                                           "Message Left:",
                                           "Message Left",
                                           "Operator Paged",
                                           "Opened Door",
                                           "Opened DOOR",
                                           "Opened",
                                           " Door",
                                           "Minutes Used",
                                           "(D) ",
                                           "(U) ",
                                           "(D)",
                                           "Abnormally",
                                           "Comment",
                                           "NEW USER",
                                           "NEW",
                                           " using z",
                                           " using P",
                                           " using ",
                                           "using Z",
                                           "Node CHAT ent",
                                           "Node CHAT",
                                           " ",
                                           "      ",
                                           "x",
                                           "12",
                                           "\t",
                                           std::string(1, '\0'),
                                           "\xb1",
                                           "Sorry, ",
                                           "Sorry",
                                           ","};
  // A fixed seed makes the same lines on every run, so a failing line comes back. The product
  // wraps at 32 bits, which is defined for unsigned numbers, and the shift drops the low bits,
  // whose patterns repeat soonest. The bound must not be 0, as it is a divisor.
  uint32_t state = 2024;
  auto next = [&](uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  for (int n = 0; n < 20000; ++n) {
    std::string line(next(20), ' ');  // a shifted start moves markers across blocks
    const uint32_t count = next(8);
    for (uint32_t i = 0; i < count; ++i) line += pieces[next(static_cast<uint32_t>(pieces.size()))];
    line += std::string(next(3) == 0 ? next(40) : 0, ' ');  // trailing padding
    const uint32_t expected = markers_by_plain_search(line);
    ASSERT_EQ(find_markers(line), expected) << "[" << line << "]";
    // The call above uses the default filter; here each form is passed in by hand, so those the
    // default does not pick are tried as well.
    for (const PairFilter* filter : pair_filters()) {
      ASSERT_EQ(find_markers(line, *filter), expected) << filter->name << " [" << line << "]";
    }
  }
}

// Each vector form of the filter flags exactly the positions the portable
// one flags, on blocks of the bytes the pairs are made of and their
// neighbours (digits, the bytes just outside "0".."9", bytes that share the
// pairs' nibbles, high bytes with and without those nibbles).
TEST(PairFilterTest, EveryFormFlagsWhatThePortableOneFlags) {
  // The text is split before "ETW" because a hex escape takes in all the hex digits that follow,
  // and "\x3a" would swallow the "E". The NUL is appended as a character, since the conversion
  // from a literal stops at one.
  const std::string alphabet = std::string(
                                   "(0123456789/:BuMeOpiDUAbCNS o,x\xff\x80\x2f\x3a"
                                   "ETW^r`s\xb5\xc8") +
                               '\0';
  const PairFilter& portable = portable_pair_filter();
  // The expected bits are put together from two halves of 16 positions, so another width would
  // make the shift below wrong.
  ASSERT_EQ(portable.width, 16u);
  uint32_t state = 7;
  auto next = [&](uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  // Leaves the names of the compared forms in the test report.
  std::vector<std::string> seen;
  for (const PairFilter* filter : pair_filters()) seen.push_back(filter->name);
  ::testing::Test::RecordProperty("pair_filters", ::testing::PrintToString(seen));
  for (int n = 0; n < 50000; ++n) {
    // 32 positions need 33 bytes, as the pair at position 31 ends in byte 32. A form wider than 32
    // would need a longer block and more halves.
    unsigned char block[33];
    for (unsigned char& b : block)
      b = static_cast<unsigned char>(alphabet[next(static_cast<uint32_t>(alphabet.size()))]);
    // The second half is widened before the shift, so its bit 0 becomes bit 16 of the result.
    const uint64_t expected = portable.starts(block) | uint64_t{portable.starts(block + 16)} << 16;
    for (const PairFilter* filter : pair_filters()) {
      // Cuts the 32 expected bits to the positions this form covers: for a width of 16 the mask is
      // 0xFFFF. The shift is defined only for widths below 64.
      const uint64_t width_mask = (uint64_t{1} << filter->width) - 1;
      ASSERT_EQ(filter->starts(block), expected & width_mask) << filter->name << " block " << n;
    }
  }
}

// Over a span of any length from 2 to the longest, every form flags each
// position whose pair the filter flags on its own, and nothing past the
// span's last pair: spans of bytes of the pairs and their neighbours, in a
// buffer whose bytes after the span would be flagged.
TEST(PairFilterTest, SpanFlagsEachPairOnItsOwn) {
  const std::string alphabet = "(0123BuMeOpDUAbCNSo s\x80";
  test_support::Draws draws(11);
  for (int n = 0; n < 20000; ++n) {
    // Two bytes are the shortest span that holds a pair. The expected bits sit in one 64-bit word,
    // one for each pair, so kLongestSpan must not pass 65.
    const std::size_t length = 2 + draws.below(kLongestSpan - 1);
    std::vector<unsigned char> span(length + 40, '(');
    for (std::size_t k = 0; k < length; ++k)
      span[k] = static_cast<unsigned char>(draws.byte_of(alphabet));
    span[length] = '0';  // "(" before it and "(0" after: a pair, were they read
    uint64_t expected = 0;
    // The last byte opens no pair. With length 5 the bits run from 0 to 3; if byte 4 is "(", it
    // stands before the "0" planted at 5, and bit 4 must still stay clear.
    for (std::size_t k = 0; k + 1 < length; ++k) {
      if (filter_flags(static_cast<char>(span[k]), static_cast<char>(span[k + 1])))
        expected |= uint64_t{1} << k;
    }
    for (const PairFilter* filter : pair_filters()) {
      ASSERT_EQ(filter->span_starts(span.data(), length), expected)
          << filter->name << " length " << length << " case " << n;
    }
  }
}

}  // namespace
}  // namespace norvane::testing

namespace norvane::testing {
namespace {

// A log of many calls, each with its transfers (rates that repeat, so the
// panel's figures often stay), doors, minutes and a "Sorry," line now and
// then, ended by `end` after every line; one line holds a NUL, which the
// line-by-line reader drops.
std::string busy_log(const std::string& end) {
  // Calls take the five speeds in turn, so every fifth is a 300 call: 60 of the 300.
  const char* speeds[] = {"(1200)", "(2400)", "(9600)", "(14400E)", "(300)"};
  std::string log;
  for (int i = 0; i < 300; ++i) {
    // Hours run from 10 to 21 and minutes from 10 to 59. Both keep two digits, so the "(1)" of the
    // call line stays in column 19, where the node is read.
    const std::string time =
        "(" + std::to_string(10 + i % 12) + ":" + std::to_string(10 + i % 50) + ")";
    log += "12-" + std::to_string(10 + i % 20) + "-93 " + time + " (1) CALLER " +
           std::to_string(i % 37) + " " + speeds[i % 5] + " (G) TOWN, ST" + end;
    log += "      Bulletin Read: 3" + end;
    if (i % 7 == 0) log += "      Opened Door (LORD) at 12:40" + end;
    // One to three downloads for each call. The rate depends on both counters, for example (2 * 7
    // + 1 * 300) % 2300 = 314 for call 2, file 1.
    for (int t = 0; t < 1 + i % 3; ++t) {
      log += "      (D) FILE" + std::to_string(t) +
             ".ZIP  Completed using Z (B)  T/E=1  CPS=" + std::to_string((i * 7 + t * 300) % 2300) +
             end;
    }
    if (i % 11 == 0) log += "      Sorry, (U) X.ZIP using Z" + end;
    // The length is given because the text holds a NUL, at which a plain literal would be cut: 21
    // characters, the NUL and the "x" make 23.
    if (i == 150) log += std::string("      Message Left: 1\0x", 23) + end;
    log += "      Minutes Used: " + std::to_string(i % 45) + end;
    log += "12-10-93 " + time + " (1) CALLER Off Normally" + end;
  }
  return log;
}

class ScanPathsTest : public BoardTest {
 protected:
  // What is kept of one run. The test makes two runs in the same fixture, so the figures are
  // copied out before the second run replaces them.
  struct Seen {
    std::vector<uint64_t> frames;
    uint32_t steps;
    CallTotals totals;
    RateStats rates;
    Single lines_read;
  };

  Seen run_with(const std::string& log) {
    write_lines("CFG.TXT", config_lines("A.LOG", "NONE", "NONE"));
    write_lines("DOORS.LST", {"LORD,x"});
    write("A.LOG", log);
    Seen seen;
    // The recorder writes into a local of this function, so the presenter is good only until the
    // return. It is set before each run, and the next call puts a new one in its place before
    // running.
    presenter_ = [&] { return std::make_unique<test_support::FrameRecorder>(seen.frames); };
    EXPECT_EQ(run_in_process(), 0);
    seen.steps = runtime().steps_entered();
    seen.totals = run().totals;
    seen.rates = run().transfers.rates;
    seen.lines_read = run().scan.lines_read;
    return seen;
  }
};

// Lines ended by CR LF go through the plain-lines path; the same lines ended
// by a lone CR, which the read statement also ends a line at, are read line
// by line. Both runs make the same statements: the same frames after every
// console statement, the same records and the same steps (the fatal
// report's address).
TEST_F(ScanPathsTest, PlainLinesAndLineByLineReadingMakeTheSameRun) {
  const Seen plain = run_with(busy_log("\r\n"));
  const Seen by_line = run_with(busy_log("\r"));
  EXPECT_EQ(plain.lines_read, by_line.lines_read);
  // Each call has four fixed lines, 1200 in all; 600 downloads, 43 doors, 28 "Sorry," lines and
  // one message make 1872. The bound guards against two runs that agree because both stopped
  // early.
  EXPECT_GT(plain.lines_read, 1800);
  // The sizes must match before the loop uses one index for both lists.
  ASSERT_EQ(plain.frames.size(), by_line.frames.size());
  EXPECT_GT(plain.frames.size(), 2000u);
  for (std::size_t k = 0; k < plain.frames.size(); ++k) {
    // Stops at the first frame that differs, as the later ones would most likely differ too.
    ASSERT_EQ(plain.frames[k], by_line.frames[k]) << "frame " << k;
  }
  EXPECT_EQ(plain.steps, by_line.steps);
  EXPECT_EQ(plain.rates, by_line.rates);
  // Calls at 300 are counted apart from the total.
  EXPECT_EQ(plain.totals.total_calls, 240);
  // 300 calls less the 60 at speed 300.
  EXPECT_EQ(by_line.totals.total_calls, 240);
  EXPECT_EQ(plain.totals.downloads, by_line.totals.downloads);
  // The line with the NUL must be counted once whichever way it is read.
  EXPECT_EQ(plain.totals.messages_left, 1);
  EXPECT_EQ(by_line.totals.messages_left, 1);
  EXPECT_EQ(plain.totals.minutes_total, by_line.totals.minutes_total);
}

}  // namespace
}  // namespace norvane::testing
