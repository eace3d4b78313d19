// Whole runs with the call lists: the bulletins they write, the calls as
// JSON Lines, the lists in the JSON report, and bad settings refused before
// anything is written.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "call_board.h"
#include "scan_board.h"
#include "stats/call_lists.h"
#include "textrt/code_page_437.h"

namespace norvane::testing {
namespace {

// This and kFooter carry their own CR LF, so the expected texts below join them without adding
// one. The ANSI expectation has to spell its footer out, because there the colour reset stands
// between the footer text and the CR LF.
const std::string kRule =
    " _____________________________________________________________________________\r\n";
const std::string kFooter = " Statistics by Norvane V1.00\r\n";
const std::string kEsc = "\x1b";

// Keeps the board and the list settings apart, so that a test can run the same logs with and
// without lists and compare the two. write_board() must come before a run; write_lists() is needed
// just where the run is given --lists LISTS.CFG.
class CallBulletinsTest : public BoardTest {
 protected:
  // The three logs hold 3, 2 and 4 calls, nine in all, and the tests count on that number. Adding
  // or removing a call in call_board.h changes the call counts, the list rows and the "last five"
  // expected here.
  void write_board() {
    write_lines("CFG.TXT", config_lines("NODE1.LOG", "NODE2.LOG", "NODE3.LOG"));
    // These are the two doors that the node logs open, LORD on node 1 and TW2002 on node 2.
    write_lines("DOORS.LST", {"LORD,Legend", "TW2002,Trade Wars"});
    write_lines("NODE1.LOG", call_board_node1());
    write_lines("NODE2.LOG", call_board_node2());
    write_lines("NODE3.LOG", call_board_node3());
  }
  // Every list on; the settings file in LF lines with comments.
  void write_lists() {
    // The text also exercises the parser: setting names in either case, both comment signs, a
    // blank line, and a lower-case "sysop" that has to match SYSOP in the log. The January 1994
    // period lies after the board's last call (12-21-93), so the downloaders list must come out
    // empty although the logs hold completed downloads.
    write("LISTS.CFG",
          "; call bulletins of the test board\n"
          "EXCLUDE = sysop\n"
          "\n"
          "top_callers_plain = TC.TXT\n"
          "TOP_CALLERS_ANSI = TC.ANS\n"
          "TOP_CALLERS_COUNT = 5\n"
          "TOP_MINUTES_PLAIN = TM.TXT\n"
          "TOP_MINUTES_ANSI = TM.ANS\n"
          "TOP_MINUTES_PERIOD = today\n"
          "TOP_DOWNLOADERS_PLAIN = TD.TXT\n"
          "TOP_DOWNLOADERS_ANSI = TD.ANS\n"
          "TOP_DOWNLOADERS_PERIOD = 01-01-94 TO 01-31-94\n"
          "TOP_UPLOADERS_PLAIN = TU.TXT\n"
          "TOP_UPLOADERS_ANSI = TU.ANS\n"
          "# the door players for the week up to today\n"
          "TOP_DOORS_PLAIN = TDP.TXT\n"
          "TOP_DOORS_ANSI = TDP.ANS\n"
          "TOP_DOORS_PERIOD = WEEK\n"
          "LAST_CALLERS_PLAIN = LC.TXT\n"
          "LAST_CALLERS_ANSI = LC.ANS\n"
          "LAST_CALLERS_COUNT = 5\n");
  }
};

// What a run without lists leaves behind: both copies of B1 to B4 and DOORS.ERR. The first test
// compares these byte for byte between a run without lists and one with them.
const char* const kSpecifiedOutputs[] = {"B1.TXT", "B1.ANS", "B2.TXT", "B2.ANS",   "B3.TXT",
                                         "B3.ANS", "B4.TXT", "B4.ANS", "DOORS.ERR"};

TEST_F(CallBulletinsTest, WritesTheListsAndLeavesTheEightBulletinsAsTheyWere) {
  write_board();
  // This run without lists gives the bytes to compare with. The second run writes the same names
  // again, so they are read into plain_run before it starts.
  ASSERT_EQ(run_command({"CFG.TXT"}), 0);
  std::vector<std::string> plain_run;
  for (const char* name : kSpecifiedOutputs) plain_run.push_back(read(name));
  // Shows that the TC.TXT read further down comes from the second run.
  ASSERT_FALSE(exists("TC.TXT"));

  write_lists();
  // Traced for the callers list: LISA MORGAN has 20 minutes from node 2 and none from node 3,
  // where her call has no "Minutes Used" line; RAY COOK has 25 + 7 = 32. Both made two calls, so
  // the name decides and LISA comes first in spite of fewer minutes. Among the four with one call,
  // the name starting with byte 8F sorts after TOM BAKER and falls off the list of five.
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "--calls", "CALLS.JSONL", "CFG.TXT"}), 0);
  EXPECT_EQ(messages_, "");
  for (std::size_t i = 0; i < plain_run.size(); ++i) {
    EXPECT_EQ(read(kSpecifiedOutputs[i]), plain_run[i]) << kSpecifiedOutputs[i];
  }

  // The sysop is kept off; ties by name; five of six.
  EXPECT_EQ(read("TC.TXT"),
            "\f TOP CALLERS BY CALLS -- ALL CALLS\r\n"
            " Rank  Name                           Calls    Minutes\r\n" +
                kRule +
                "   1.  LISA MORGAN                        2         20\r\n"
                "   2.  RAY COOK                           2         32\r\n"
                "   3.  JANE DOE                           1          3\r\n"
                "   4.  KIM ROSS                           1          4\r\n"
                "   5.  TOM BAKER                          1         10\r\n" +
                kFooter);
  // Today only: RAY COOK's call of 12-20-93 is not in it.
  EXPECT_EQ(read("TM.TXT"),
            "\f TOP CALLERS BY MINUTES -- TODAY, 12-21-93\r\n"
            " Rank  Name                         Minutes      Calls\r\n" +
                kRule +
                "   1.  LISA MORGAN                       20          2\r\n"
                "   2.  TOM BAKER                         10          1\r\n"
                "   3.  RAY COOK                           7          1\r\n"
                "   4.  KIM ROSS                           4          1\r\n"
                "   5.  JANE DOE                           3          1\r\n" +
                kFooter);
  // An empty list has two wordings. Here no call at all falls in the period; in the uploaders list
  // below there are calls, but none of them counts.
  EXPECT_EQ(read("TD.TXT"),
            "\f TOP DOWNLOADERS -- 01-01-94 TO 01-31-94\r\n"
            " Rank  Name                       Downloads      Calls\r\n" +
                kRule + " No calls in this period.\r\n" + kFooter);
  // Calls, but the one upload was aborted.
  EXPECT_EQ(read("TU.TXT"),
            "\f TOP UPLOADERS -- ALL CALLS\r\n"
            " Rank  Name                         Uploads      Calls\r\n" +
                kRule + " None in this period.\r\n" + kFooter);
  // The week is seven days with today as the last, 12-15 to 12-21, so RAY COOK's call of 12-20 is
  // in it. His door ran from 23:55 to 00:10, which must give 15 minutes across midnight. LISA
  // MORGAN's ran from 10:05:00 to 10:17:59 and counts as 12, not rounded up to 13. Callers who
  // opened no door get no row.
  EXPECT_EQ(read("TDP.TXT"),
            "\f TOP DOOR PLAYERS -- LAST 7 DAYS, 12-15-93 TO 12-21-93\r\n"
            " Rank  Name                           Doors  Door Mins\r\n" +
                kRule +
                "   1.  LISA MORGAN                        1         12\r\n"
                "   2.  RAY COOK                           1         15\r\n" +
                kFooter);
  // Eight calls remain without the sysop's; the last five are shown, oldest first. JANE DOE's city
  // is blank because "* NEW USER *" stood in its place, which sets N instead. LISA MORGAN's call
  // has no logoff line and ends at the next logon, so it is flagged A. TOM BAKER's bulletin read
  // has no flag.
  EXPECT_EQ(read("LC.TXT"),
            "\f LAST CALLERS -- ALL CALLS\r\n"
            " Date     Time  Node Name                      Speed   City           Flags\r\n" +
                kRule +
                " 12-21-93 11:00    2 JANE DOE                  Local                  N----P-\r\n"
                " 12-21-93 12:00    3 TOM BAKER                 2400    AKRON, OH      -------\r\n"
                " 12-21-93 13:00    3 RAY COOK                  1200    JACKSON, TN    -------\r\n"
                " 12-21-93 14:00    3 LISA MORGAN               2400    BOISE, ID      ------A\r\n"
                " 12-21-93 14:30    3 KIM ROSS                  2400    RENO, NV       -------\r\n"
                " N new user  D download  U upload  M message  O door  P paged  A abnormal\r\n" +
                kFooter);
  // The ANSI copy: the same text in the house colours.
  EXPECT_EQ(read("TU.ANS"),
            "@POFF@" + kEsc + "[2J" + kEsc + "[37;40;1m TOP UPLOADERS -- ALL CALLS\r\n" + kEsc +
                "[36;40;1m Rank  Name                         Uploads      Calls\r\n" + kEsc +
                "[37;40;1m" + kRule + kEsc + "[33;40;1m None in this period.\r\n" + kEsc +
                "[37;40;1m Statistics by Norvane V1.00" + kEsc + "[0m\r\n");

  // Every call, the sysop's too, in the order the logs were read.
  const std::string calls = read("CALLS.JSONL");
  // Splits the file by hand so that a last line without its newline is noticed rather than
  // accepted.
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; at < calls.size(); at = end + 1) {
    end = calls.find('\n', at);
    // This has to be an ASSERT: with end at npos, end + 1 would wrap to 0 and the loop would start
    // over without end.
    ASSERT_NE(end, std::string::npos);
    lines.push_back(calls.substr(at, end - at));
  }
  // 3 + 2 + 4 calls from the three logs. An ASSERT again, since lines[1] and lines[8] are read
  // next.
  ASSERT_EQ(lines.size(), 9u);
  // Node 1's second call. EXCLUDE takes the sysop off the lists but not out of the calls file.
  EXPECT_TRUE(
      lines[1].starts_with("{\"node\":1,\"date\":\"12-21-93\",\"time\":\"08:00\",\"name\":"
                           "\"SYSOP\",\"city\":\"HOME\",\"speed\":\"Local\","))
      << lines[1];
  // The last call of the last log. Node 3's lines carry no "(n)", so the 3 must come from which
  // log is being read.
  EXPECT_TRUE(
      lines[8].starts_with("{\"node\":3,\"date\":\"12-21-93\",\"time\":\"14:30\",\"name\":"
                           "\"KIM ROSS\","))
      << lines[8];
}

// With --calls but no --lists the calls are still read, yet no list file may appear and the screen
// must not differ from that of a plain run.
TEST_F(CallBulletinsTest, CallsAloneWriteNoBulletinAndShowTheSameScreen) {
  write_board();
  ASSERT_EQ(run_command({"CFG.TXT"}), 0);
  const std::string screen = shown_;
  // Emptied so that the comparison below sees the second run's screen by itself.
  shown_.clear();
  ASSERT_EQ(run_command({"--calls", "CALLS.JSONL", "CFG.TXT"}), 0);
  EXPECT_EQ(shown_, screen);
  EXPECT_FALSE(exists("TC.TXT"));
  const std::string calls = read("CALLS.JSONL");
  // One line for each call, nine as in the run with lists.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), 9);
}

// The calls file is given the name of one of the board's logs. The run must refuse that output
// with its own exit status and leave the log's bytes alone; the bulletins are still written, as
// the entry count at the end shows.
TEST_F(CallBulletinsTest, CallsNeverReplaceAFileTheRunRead) {
  write_board();
  const std::string log = read("NODE2.LOG");
  EXPECT_EQ(run_command({"--calls", "NODE2.LOG", "CFG.TXT"}), kExitOutputOnRunFile);
  EXPECT_EQ(messages_,
            "norvane: --calls NODE2.LOG: a file this run reads or writes; no output written\n");
  EXPECT_EQ(read("NODE2.LOG"), log);
  // Counting the directory entries catches a leftover under whatever name, which checking for one
  // known part name would not.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(at("."))) ++entries;
  // The board's five files, DOORS.ERR and both copies of B1 to B4: no part file left.
  EXPECT_EQ(entries, 5u + 1u + 8u);
}

// Switching the lists on must also bring their ANSI copies into the web pages, the pictures and
// the JSON report, without further settings.
TEST_F(CallBulletinsTest, AnsiCopiesGetPagesAndPicturesAndTheJsonGetsTheLists) {
  write_board();
  write_lists();
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "--html", "WEB", "--png", "PICS", "--json",
                         "S.JSON", "CFG.TXT"}),
            0);
  EXPECT_EQ(messages_, "");
  for (const char* name : {"TC.ANS", "TM.ANS", "TD.ANS", "TU.ANS", "TDP.ANS", "LC.ANS"}) {
    EXPECT_TRUE(exists(std::string("WEB/") + name + ".html")) << name;
    EXPECT_TRUE(exists(std::string("PICS/") + name + ".png")) << name;
    EXPECT_FALSE(exists(std::string("WEB/") + name + ".html.part")) << name;
  }
  // The JSON is searched for exact pieces, so the line breaks, the indentation and the order of
  // the keys count too.
  const std::string json = read("S.JSON");
  EXPECT_NE(json.find("\"kind\": \"last_callers\",\n      \"copy\": \"ansi\",\n      \"path\": "
                      "\"LC.ANS\""),
            std::string::npos);
  // The first row repeats the first row of TC.TXT in the test above: "value" is what the list
  // ranks by, here 2 calls, and "beside" is the second column, 20 minutes. A period of all calls
  // has no bounds, so "from" and "to" are null.
  EXPECT_NE(json.find("\"top_callers\": {\n      \"period\": \"ALL CALLS\",\n      \"from\": "
                      "null,\n      \"to\": null,\n      \"count\": 5,\n      \"any_call\": "
                      "true,\n      \"rows\": [\n        {\n          \"name\": \"LISA MORGAN\",\n"
                      "          \"value\": 2,\n          \"beside\": 20\n        },"),
            std::string::npos)
      << json;
}

// The folder NOPE does not exist, so the calls file cannot be created. The first run supplies the
// B1.TXT that must still be there, byte for byte, after the failing one.
TEST_F(CallBulletinsTest, CallsThatCannotBeWrittenAreToldAfterTheRun) {
  write_board();
  ASSERT_EQ(run_command({"CFG.TXT"}), 0);
  const std::string listing = read("B1.TXT");
  EXPECT_EQ(run_command({"--calls", "NOPE/C.JSONL", "CFG.TXT"}), kExitOutputFailed);
  EXPECT_EQ(messages_, "norvane: --calls NOPE/C.JSONL: No such file or directory\n");
  EXPECT_EQ(read("B1.TXT"), listing);
}

// A failure at any step of making the calls file leaves the old file and no
// part file, and is told with exit status 4.
TEST_F(CallBulletinsTest, CallsFailingAtAnyStepLeaveTheOldFile) {
  write_board();
  // One pass for each file step that can fail. The board is written once before the loop; the old
  // calls file is put back on each pass.
  for (const test_support::FileStep failing :
       {test_support::FileStep::Create, test_support::FileStep::Write,
        test_support::FileStep::Flush, test_support::FileStep::Rename}) {
    SCOPED_TRACE(static_cast<int>(failing));
    write("CALLS.JSONL", "old\n");
    // The part file is created, written and flushed under its own name,
    // renamed to the calls file.
    file_fault_ = [failing](test_support::FileStep step, const std::string& path) {
      // A nonzero errno makes the step fail and 0 lets it go on. Matching the start of the name
      // covers the part file as well as the final name, while the same step on the bulletins
      // passes untouched.
      return step == failing && path.starts_with("CALLS.JSONL") ? ENOSPC : 0;
    };
    EXPECT_EQ(run_command({"--calls", "CALLS.JSONL", "CFG.TXT"}), kExitOutputFailed);
    EXPECT_EQ(messages_, "norvane: --calls CALLS.JSONL: No space left on device\n");
    EXPECT_EQ(read("CALLS.JSONL"), "old\n");
    // The dot at the end of "CALLS.JSONL." matters: it matches a name built on the calls file's,
    // but not the calls file itself, which has to be there.
    for (const auto& e : std::filesystem::directory_iterator(at("."))) {
      EXPECT_FALSE(e.path().filename().string().starts_with("CALLS.JSONL.")) << e.path();
    }
  }
}

// A run that stops inside a log, at its 40th error, writes the calls read up
// to the line it stopped at. The calls' speed (12345) is none the scan
// counts, so each "Minutes Used" line fails twice (error 11, a division by
// no calls): AL's 19 lines make 38 errors, BO's first line the 39th and
// 40th. BO's call, still open then, is not written; CY's is never read.
TEST_F(CallBulletinsTest, RunStoppedInsideALogWritesTheCallsReadUpToThere) {
  // AL's logon line has no "(G)" style mark before the city, which is why "graphics" is null in
  // the expected line.
  std::vector<std::string> log = {"01-02-94 (09:00) (1) AL (12345) TOWN"};
  for (int i = 0; i < 19; ++i) log.push_back("      Minutes Used: 5");
  for (const char* line : {"01-02-94 (09:30) (1) BO (12345) CITY", "      Minutes Used: 7",
                           "01-02-94 (10:00) (1) CY (12345) PLACE", "      Minutes Used: 9"}) {
    log.push_back(line);
  }
  write_lines("CFG.TXT", config_lines("NODE1.LOG", "NONE", "NONE"));
  write_lines("DOORS.LST", {"LORD,Legend"});
  write_lines("NODE1.LOG", log);
  EXPECT_EQ(run_command({"--calls", "CALLS.JSONL", "CFG.TXT"}), 1);
  // BO's logon line, read before the stop, closes AL's call, hence "not_closed" with no end date
  // or time. The minutes are 5 and not 95: the 19 "Minutes Used" lines replace one another and are
  // not added up. The speed is kept as written even though the scan does not count it.
  EXPECT_EQ(read("CALLS.JSONL"),
            "{\"node\":1,\"date\":\"01-02-94\",\"time\":\"09:00\",\"name\":\"AL\",\"city\":"
            "\"TOWN\",\"speed\":\"12345\",\"graphics\":null,\"minutes\":5,\"downloads\":0,"
            "\"uploads\":0,\"doors\":[],\"door_minutes\":[],\"files\":[],\"messages\":0,"
            "\"comments\":0,\"bulletins\":0,\"paged\":false,\"chat\":false,\"new_user\":false,"
            "\"abnormal_logoff\":true,\"ending\":\"not_closed\",\"end_date\":null,"
            "\"end_time\":null}\n");
}

// A link at the calls' name is replaced, never written through; the part file
// beside it is the run's own and is gone afterwards.
TEST_F(CallBulletinsTest, CallsReplaceALinkAndLeaveItsTargetAlone) {
  write_board();
  write("VICTIM", "not to be written\n");
  // The link's target is relative, so it resolves to the VICTIM in the link's own folder.
  std::filesystem::create_symlink("VICTIM", at("CALLS.JSONL"));
  // Sets a known mask so that the new file's mode can be checked: 0666 without the bits of 027 is
  // 0640, read and write for the owner and read for the group. The mask belongs to the whole
  // process, so it is put back right after the run, before an ASSERT could leave the test.
  const mode_t mask = ::umask(027);
  const int status = run_command({"--calls", "CALLS.JSONL", "CFG.TXT"});
  ::umask(mask);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(read("VICTIM"), "not to be written\n");
  // The name must now be a plain file of its own, which shows that the link was replaced and not
  // followed.
  EXPECT_FALSE(std::filesystem::is_symlink(at("CALLS.JSONL")));
  const std::string calls = read("CALLS.JSONL");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), 9);
  EXPECT_EQ(std::filesystem::status(at("CALLS.JSONL")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  for (const auto& e : std::filesystem::directory_iterator(at("."))) {
    EXPECT_FALSE(e.path().filename().string().starts_with("CALLS.JSONL.")) << e.path();
  }
}

// One settings file that must be refused.
struct BadSetting {
  // Becomes the end of the test's name, so it may hold just letters, digits and underscores and
  // must differ from the other cases.
  const char* name;
  const char* file;
  // The message between "norvane: --lists " and the usage text, which the test adds itself.
  const char* problem;
};

class BadSettingsTest : public BoardTest, public ::testing::WithParamInterface<BadSetting> {};

// A bad setting is a usage error naming the file and the line: exit 2,
// nothing read but the settings, nothing written.
TEST_P(BadSettingsTest, RefusesTheRunBeforeAnyFileIsWritten) {
  const BadSetting& c = GetParam();
  // The board is otherwise complete, so a refusal can come from nothing but the settings file.
  write_lines("CFG.TXT", config_lines("NODE1.LOG", "NONE", "NONE"));
  write_lines("DOORS.LST", {"LORD,x"});
  write_lines("NODE1.LOG", call_board_node1());
  write("LISTS.CFG", c.file);
  EXPECT_EQ(run_command({"--lists", "LISTS.CFG", "--calls", "C.JSONL", "CFG.TXT"}), 2);
  EXPECT_EQ(messages_, std::string("norvane: --lists ") + c.problem +
                           "\nUsage: norvane [--json FILE] [--html DIR] [--png DIR] [--calls FILE] "
                           "[--lists FILE] [--history] [--board NAME] CONFIGFILE\n");
  // The run is refused before anything is put on the screen.
  EXPECT_EQ(shown_, "");
  // A.TXT and A.ANS are the list files that many of the cases name; the others are outputs the run
  // itself would make.
  for (const char* name : {"DOORS.ERR", "B1.TXT", "C.JSONL", "A.TXT", "A.ANS"}) {
    EXPECT_FALSE(exists(name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSettingsTest,
    ::testing::Values(
        BadSetting{
            "Unknown",
            "TOP_CALLERS_PLAIN = A.TXT\r\nTOP_CALLERS_ANSI = A.ANS\r\nTOP_CALERS_COUNT = 3\r\n",
            "LISTS.CFG, line 3: unknown setting TOP_CALERS_COUNT"},
        BadSetting{"LineCountsCommentsAndBlanks", "; lists\n\n  # more\nSHOW = ALL\n",
                   "LISTS.CFG, line 4: unknown setting SHOW"},
        BadSetting{"NoEquals", "EXCLUDE SYSOP\r\n", "LISTS.CFG, line 1: a setting is NAME = VALUE"},
        BadSetting{"NoValue", "EXCLUDE =  \r\n", "LISTS.CFG, line 1: EXCLUDE has no value"},
        BadSetting{"PlainWithoutAnsi", "; x\r\nLAST_CALLERS_PLAIN = A.TXT\r\n",
                   "LISTS.CFG, line 2: LAST_CALLERS_PLAIN without LAST_CALLERS_ANSI"},
        BadSetting{"CountWithoutFiles", "TOP_UPLOADERS_COUNT = 3\r\n",
                   "LISTS.CFG, line 1: TOP_UPLOADERS has a period or count but no files "
                   "(TOP_UPLOADERS_PLAIN, TOP_UPLOADERS_ANSI)"},
        BadSetting{"CountZero",
                   "TOP_DOORS_PLAIN = A.TXT\nTOP_DOORS_ANSI = A.ANS\nTOP_DOORS_COUNT = 0\n",
                   "LISTS.CFG, line 3: a count is a number from 1 to 999"},
        BadSetting{"CountTooLong", "COUNT = 9999999999\n",
                   "LISTS.CFG, line 1: COUNT: a count is a number from 1 to 999"},
        BadSetting{"CountNotANumber", "COUNT = ten\n",
                   "LISTS.CFG, line 1: COUNT: a count is a number from 1 to 999"},
        BadSetting{"PeriodUnknown",
                   "TOP_DOORS_PLAIN = A.TXT\nTOP_DOORS_ANSI = A.ANS\nTOP_DOORS_PERIOD = TOMORROW\n",
                   "LISTS.CFG, line 3: a period is ALL, TODAY, WEEK, MONTH, MM-DD-YY TO "
                   "MM-DD-YY or ALL TIME, not \"TOMORROW\""},
        BadSetting{"PeriodBackwards",
                   "TOP_DOORS_PLAIN = A.TXT\nTOP_DOORS_ANSI = A.ANS\nTOP_DOORS_PERIOD = 02-01-94 "
                   "TO 01-31-94\n",
                   "LISTS.CFG, line 3: the period's first date comes after its last"},
        BadSetting{"BadDosName", "TOP_CALLERS_PLAIN = A<B.TXT\n",
                   "LISTS.CFG, line 1: TOP_CALLERS_PLAIN: \"A<B.TXT\": Bad file name"},
        BadSetting{"UnmappedDrive", "TOP_CALLERS_PLAIN = Q:A.TXT\n",
                   "LISTS.CFG, line 1: TOP_CALLERS_PLAIN: \"Q:A.TXT\": Device unavailable"},
        BadSetting{"GivenTwice", "TOP_CALLERS_ANSI = A.ANS\ntop_callers_ansi = B.ANS\n",
                   "LISTS.CFG, line 2: TOP_CALLERS_ANSI given twice"},
        BadSetting{"HistoryNeitherYesNorNo", "HISTORY = MAYBE\n",
                   "LISTS.CFG, line 1: HISTORY is YES or NO"},
        BadSetting{"HistoryPlainWithoutAnsi", "HISTORY_PLAIN = H.TXT\nHISTORY_STATE = H.JSN\n",
                   "LISTS.CFG, line 1: HISTORY_PLAIN without HISTORY_ANSI"},
        BadSetting{"HistoryUnknown", "HISTORY_FILE = H.TXT\n",
                   "LISTS.CFG, line 1: unknown setting HISTORY_FILE"},
        BadSetting{"HistoryStateUnmapped", "HISTORY_STATE = Q:H.JSN\n",
                   "LISTS.CFG, line 1: HISTORY_STATE: \"Q:H.JSN\": Device unavailable"}),
    [](const auto& test) { return std::string(test.param.name); });

// The letters of code page 437 that have both cases, their glyphs, and the
// plain letter each is not.
struct LetterPair {
  // Unsigned, because these bytes lie above 0x7F and also serve as indexes into the glyph table.
  unsigned char small, capital;
  const char* small_glyph;
  const char* capital_glyph;
  char plain;
};
// The two cases have no fixed distance: 0x84 to 0x8E is 10 up, 0x82 to 0x90 is 14 up, and 0x87 to
// 0x80 is 7 down. Folding case therefore needs a table and cannot add an offset as in ASCII.
constexpr LetterPair kLetterPairs[] = {
    {0x84, 0x8e, "ä", "Ä", 'A'}, {0x94, 0x99, "ö", "Ö", 'O'}, {0x81, 0x9a, "ü", "Ü", 'U'},
    {0x87, 0x80, "ç", "Ç", 'C'}, {0x82, 0x90, "é", "É", 'E'}, {0x91, 0x92, "æ", "Æ", 'A'},
    {0x86, 0x8f, "å", "Å", 'A'}, {0xa4, 0xa5, "ñ", "Ñ", 'N'},
};

// Whether a caller's name is kept off the lists by an EXCLUDE name.
struct ExcludeCase {
  // The value given to EXCLUDE; `caller` is the name as it stands in a call.
  std::string excluded;
  std::string caller;
  bool kept_off;
};

// Nine fixed cases and four for each letter pair. A match needs the whole name, so neither SYSOP2
// nor SYSO is kept off by SYSOP. The STRASSE case splits its literal after \xe1 because the E that
// follows is a hex digit and would be taken into the escape.
std::vector<ExcludeCase> exclude_cases() {
  std::vector<ExcludeCase> cases = {
      {"sysop", "SYSOP", true},
      {"SYSOP", "SySoP", true},
      {"SYSOP", "SYSOP2", false},
      {"SYSOP", "SYSO", false},
      // Letters with no other case in code page 437 stay as they are:
      // à (0x85), â (0x83), ÿ (0x98), ß (0xE1) are no A, Y or SS.
      {"ANNA", "\x85NNA", false},
      {"ANNA", "\x83NNA", false},
      {"TONY", "TON\x98", false},
      {"STRASSE",
       "STRA\xe1"
       "E",
       false},
      {"\x85NNA", "\x85NNA", true},
  };
  for (const LetterPair& p : kLetterPairs) {
    const std::string small(1, static_cast<char>(p.small));
    const std::string capital(1, static_cast<char>(p.capital));
    // Either case in the settings keeps off either case in the logs.
    cases.push_back({"J" + small + "RG", "j" + capital + "rg", true});
    // Together with the case above and the one below, this covers a capital in the settings
    // against both cases in the call, and a small letter against a capital.
    cases.push_back({"J" + capital + "RG", "J" + small + "RG", true});
    cases.push_back({"J" + capital + "RG", "J" + capital + "RG", true});
    // Accents are not taken off.
    cases.push_back({"J" + capital + "RG", "J" + std::string(1, p.plain) + "RG", false});
  }
  return cases;
}

// Goes straight through the settings parser and the lists, with no board or run, so that a name's
// bytes reach the comparison exactly as the case spells them.
TEST(ExcludedNamesTest, CodePageLettersAreTheSameLetterInEitherCase) {
  // The byte values of the table are the glyphs the calls file writes for them.
  const std::array<std::string, 256>& glyphs = textrt::cp437_glyphs();
  for (const LetterPair& p : kLetterPairs) {
    EXPECT_EQ(glyphs[p.small], p.small_glyph);
    EXPECT_EQ(glyphs[p.capital], p.capital_glyph);
  }
  for (const ExcludeCase& c : exclude_cases()) {
    SCOPED_TRACE(c.excluded + " / " + c.caller);
    CallSettings settings;
    // An empty string means that the settings were accepted. The callback answers null to whatever
    // name it is asked about, and the two file names switch the callers list on.
    ASSERT_EQ(parse_call_settings(
                  "TOP_CALLERS_PLAIN = TC.TXT\r\nTOP_CALLERS_ANSI = TC.ANS\r\n"
                  "EXCLUDE = " +
                      c.excluded + "\r\n",
                  [](const char*) -> const char* { return nullptr; }, settings),
              "");
    CallLists lists(settings, day_number("01-15-94"));
    // One record serves for both calls, with just the name changed between the two add() calls.
    // The checks below therefore hold only if the lists keep the first name for themselves.
    CallRecord call;
    call.date = "01-15-94";
    call.time = "10:00";
    call.name = c.caller;
    lists.add(call);
    call.name = "OTHER CALLER";
    lists.add(call);
    std::vector<std::string> shown;
    for (const ListRow& row : lists.top(ListKind::TopCallers)) shown.emplace_back(row.name);
    // The other caller is always listed; the caller only when not kept off.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "OTHER CALLER"), 1);
    // Compares bytes, so a caller who stays on the list must be shown exactly as the log spells
    // the name.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), c.caller), c.kept_off ? 0 : 1);
    // Rules out an additional row, such as the same caller under a changed spelling.
    EXPECT_EQ(shown.size(), c.kept_off ? 1u : 2u);
  }
}

// Same exit status as a bad setting. Just the start of the message is compared, as more text may
// follow it, and the missing DOORS.ERR shows that the run stopped before making its outputs.
TEST_F(BoardTest, ASettingsFileThatCannotBeReadIsAUsageError) {
  write_lines("CFG.TXT", config_lines("NONE", "NONE", "NONE"));
  EXPECT_EQ(run_command({"--lists", "NOPE.CFG", "CFG.TXT"}), 2);
  EXPECT_TRUE(messages_.starts_with("norvane: --lists NOPE.CFG: No such file or directory\n"))
      << messages_;
  EXPECT_FALSE(exists("DOORS.ERR"));
}

}  // namespace
}  // namespace norvane::testing
