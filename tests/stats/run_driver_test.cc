#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "scan_board.h"

namespace norvane::testing {
namespace {

std::string door_head(const std::vector<std::string>& names) {
  return crlf_lines(names) + kSeparator + kCrLf;
}

class RunDriverTest : public BoardTest {};

TEST_F(RunDriverTest, WithoutArgumentShowsUsageAndTouchesNothing) {
  write("DOORS.ERR", "kept");
  EXPECT_EQ(run_program({}), 0);
  EXPECT_EQ(shown_, "Syntax: NORVANEx CONFIGFILE\nSee docs.\n");
  EXPECT_EQ(read("DOORS.ERR"), "kept");
  EXPECT_EQ(run_in_process({}), 0);
  EXPECT_FALSE(screen().cleared());
}

TEST_F(RunDriverTest, ReadsTheFourteenLinesIntoTheConfiguration) {
  write_lines("CFG.TXT", {" 12.5 ", "A.LOG", "NONE", "C.LOG", "DOORS.LST", "HIDDEN", "B1.TXT",
                          "B1.ANS", "B2.TXT", "B2.ANS", "B3.TXT", "B3.ANS", "B4.TXT", "B4.ANS"});
  write_lines("DOORS.LST", {"LORD,x"});
  textrt::Runtime rt(options({}));
  RunConfig config;
  rt.run([&] { config = read_run_config(rt, "CFG.TXT"); });
  EXPECT_EQ(config.graph_scale, 12.5f);
  EXPECT_EQ(config.node_log, (std::array<Text, 3>{"A.LOG", "NONE", "C.LOG"}));
  EXPECT_EQ(config.door_list_path, "DOORS.LST");
  EXPECT_EQ(config.excluded_door, "HIDDEN");
  EXPECT_EQ(config.bulletin_path[0][0], "B1.TXT");
  EXPECT_EQ(config.bulletin_path[0][1], "B1.ANS");
  EXPECT_EQ(config.bulletin_path[2][0], "B3.TXT");
  EXPECT_EQ(config.bulletin_path[3][1], "B4.ANS");
}

TEST_F(RunDriverTest, LinesAfterTheFourteenthAreNeverRead) {
  std::vector<std::string> lines = config_lines("NONE", "NONE", "NONE");
  for (int i = 0; i < 6; ++i) lines.push_back("no comma, no path: " + std::to_string(i));
  write_lines("CFG.TXT", lines);
  write_lines("DOORS.LST", {"LORD,x"});
  EXPECT_EQ(run_program({"cfg.txt"}), 0);
  EXPECT_EQ(read("DOORS.ERR"), door_head({"LORD"}));
}

TEST_F(RunDriverTest, DoorNameIsTheTextBeforeTheFirstComma) {
  write_lines("CFG.TXT", config_lines("NONE", "NONE", "NONE"));
  write_lines("DOORS.LST", {"ABC,more,text", ",starts with a comma", "TW 2002,x"});
  EXPECT_EQ(run_in_process(), 0);
  EXPECT_EQ(run().doors.door_count, 3);
  EXPECT_EQ(run().doors.door_names[1], "");
  EXPECT_EQ(read("DOORS.ERR"), door_head({"ABC", "", "TW 2002"}));
}

TEST_F(RunDriverTest, OneLineDoorListStartsTheErrorFile) {
  write_lines("CFG.TXT", config_lines("NONE", "NONE", "NONE"));
  write("DOORS.LST", "LORD,LORD.BAT");  // no line end after the last line
  EXPECT_EQ(run_in_process(), 0);
  EXPECT_EQ(run().doors.door_count, 1);
  EXPECT_EQ(read("DOORS.ERR"), "LORD\r\n" + kSeparator + "\r\n");
}

TEST_F(RunDriverTest, DoorListBeyondTwentySixLinesIsNotRead) {
  std::vector<std::string> names;
  std::vector<std::string> lines;
  for (int i = 1; i <= 26; ++i) {
    names.push_back("DOOR" + std::to_string(i));
    lines.push_back(names.back() + ",x");
  }
  lines.push_back("A LINE WITHOUT A COMMA WOULD END THE RUN");
  lines.push_back("MORE,x");
  write_lines("CFG.TXT", config_lines("NONE", "NONE", "NONE"));
  write_lines("DOORS.LST", lines);
  EXPECT_EQ(run_in_process(), 0);
  EXPECT_EQ(run().doors.door_count, 26);
  EXPECT_EQ(run().doors.door_names[25], "DOOR26");
  EXPECT_EQ(read("DOORS.ERR"), door_head(names));
}

// What goes wrong before DOORS.ERR exists cannot be logged: the run ends with
// the fatal report of that failure, after row 22 showed the count 1.
struct FatalCase {
  const char* name;
  std::vector<std::string> config;
  std::string door_list;
  bool door_list_exists;
  const char* message;
  const char* fifo;  // a file made a FIFO, or nullptr
};

class FatalStartTest : public BoardTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalStartTest, EndsWithTheReportOfTheFailureItself) {
  const FatalCase& c = GetParam();
  if (!c.config.empty()) write_lines("CFG.TXT", c.config);
  if (c.door_list_exists) write("DOORS.LST", c.door_list);
  if (c.fifo != nullptr) {
    ASSERT_EQ(mkfifo(at(c.fifo).c_str(), 0600), 0);
  }
  write_lines("A.LOG", {"09-06-93 (12:32) (1) RAY COOK (2400) (G) JACKSON, TN"});

  EXPECT_EQ(run_program({"CFG.TXT"}), 2);
  EXPECT_FALSE(exists("DOORS.ERR"));
  EXPECT_EQ(run_in_process(), 2);
  EXPECT_EQ(run().scan.lines_read, 0);
  // The report's final line end scrolled the screen up by one row.
  EXPECT_EQ(row(21), "Errors:  1");
  std::regex report(std::string(c.message) +
                    " in line 0 of module NORVANE  at address [0-9A-F]{4}:[0-9A-F]{4}");
  EXPECT_TRUE(std::regex_match(row(23), report)) << row(23);
  EXPECT_EQ(row(24), "");
}

std::vector<std::string> thirteen_lines() {
  std::vector<std::string> lines = config_lines("A.LOG", "NONE", "NONE");
  lines.pop_back();
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FatalStartTest,
    ::testing::Values(
        FatalCase{"MissingConfiguration", {}, "LORD,x\r\n", true, "File not found", nullptr},
        FatalCase{"ThirteenLineConfiguration", thirteen_lines(), "LORD,x\r\n", true,
                  "Input past end of file", nullptr},
        FatalCase{"MissingDoorList", config_lines("A.LOG", "NONE", "NONE"), "", false,
                  "File not found", nullptr},
        FatalCase{"EmptyDoorList", config_lines("A.LOG", "NONE", "NONE"), "", true,
                  "Input past end of file", nullptr},
        FatalCase{"DoorLineWithoutComma", config_lines("A.LOG", "NONE", "NONE"),
                  "LORD,x\r\nMAIL\r\n", true, "Illegal function call", nullptr},
        FatalCase{"FifoConfiguration", {}, "LORD,x\r\n", true, "Path/File access error", "CFG.TXT"},
        FatalCase{"FifoDoorList", config_lines("A.LOG", "NONE", "NONE"), "", false,
                  "Path/File access error", "DOORS.LST"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RunDriverTest, ErrorFileThatCannotBeCreatedIsFatal) {
  write_lines("CFG.TXT", config_lines("NONE", "NONE", "NONE"));
  write_lines("DOORS.LST", {"LORD,x"});
  std::filesystem::create_directory(at("DOORS.ERR"));
  EXPECT_EQ(run_in_process(), 2);
  EXPECT_EQ(row(21), "Errors:  1");
  EXPECT_TRUE(row(23).starts_with("Path/File access error in line 0 of ")) << row(23);
}

// A log that cannot be opened logs its open failure and then two failures per
// pass of the read loop; the 40th is logged and then ends the run.
TEST_F(RunDriverTest, MissingLogAbortsAtTheFortiethFailure) {
  write_lines("CFG.TXT", config_lines("MISSING.LOG", "NODE2.LOG", "NONE"));
  write_lines("DOORS.LST", {"LORD,x"});
  write_lines("NODE2.LOG", {"09-06-93 (12:32) (2) RAY COOK (2400) (G) JACKSON, TN"});

  std::string expected = door_head({"LORD"}) + "ERROR: 53 MISSING.LOG\r\n";
  for (int i = 0; i < 39; ++i) expected += "ERROR: 52 MISSING.LOG\r\n";

  EXPECT_EQ(run_program({"CFG.TXT"}), kExitAborted);
  EXPECT_EQ(read("DOORS.ERR"), expected);

  EXPECT_EQ(run_in_process(), kExitAborted);
  EXPECT_EQ(read("DOORS.ERR"), expected);
  EXPECT_EQ(run().error_count, 40);
  EXPECT_EQ(run().scan.lines_read, 19);  // the 40th failure is the 20th read
  EXPECT_EQ(run().totals.total_calls, 0);
  EXPECT_FALSE(exists("B1.TXT"));
  // The abort lines start at row 23, column 40; the last two scrolled the
  // screen up by two rows.
  EXPECT_EQ(row(1), "Reading File:");
  EXPECT_EQ(row(20), "Errors:  40");
  EXPECT_EQ(row(21), "Time/Date being read now............... To many errors, aborting program.");
  EXPECT_EQ(row(22), "Syntax: NORVANEx CONFIGFILE");
  EXPECT_EQ(row(23), "See docs.");
  EXPECT_EQ(row(24), "");
}

// A log that is not a regular file, which could be read for ever or never,
// fails to open with 75 and then goes as a missing log does.
TEST_F(RunDriverTest, LogThatIsNotARegularFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(at("FIFO.LOG").c_str(), 0600), 0);
  std::filesystem::create_directory(at("FOLDER.LOG"));
  write_lines("DOORS.LST", {"LORD,x"});
  write_lines("NODE2.LOG", {"09-06-93 (12:32) (2) RAY COOK (2400) (G) JACKSON, TN"});
  for (const std::string log : {"FIFO.LOG", "FOLDER.LOG", "/dev/zero"}) {
    write_lines("CFG.TXT", config_lines(log, "NODE2.LOG", "NONE"));
    std::string expected = door_head({"LORD"}) + "ERROR: 75 " + log + "\r\n";
    for (int i = 0; i < 39; ++i) expected += "ERROR: 52 " + log + "\r\n";
    EXPECT_EQ(run_program({"CFG.TXT"}), kExitAborted) << log;
    EXPECT_EQ(read("DOORS.ERR"), expected) << log;
    EXPECT_FALSE(exists("B1.TXT")) << log;
  }
}

TEST_F(RunDriverTest, ThirtyNinthFailureLetsTheRunGoOn) {
  // Each minutes line before the first call fails twice (0 / 0 is Overflow).
  std::vector<std::string> log;
  for (int i = 0; i < 19; ++i) log.push_back("      Minutes Used: 0");
  write_lines("CFG.TXT", config_lines("A.LOG", "B.LOG", "NONE"));
  write_lines("DOORS.LST", {"LORD,x"});
  write_lines("A.LOG", log);
  write_lines("B.LOG", {"      Minutes Used: 0", "09-06-93 (12:32) (2) RAY COOK (2400) (G) X"});

  EXPECT_EQ(run_in_process(), kExitAborted);
  EXPECT_EQ(run().error_count, 40);
  // 38 failures in A.LOG, the 39th and 40th on the first line of B.LOG; the
  // call line after it is never read.
  EXPECT_EQ(run().scan.lines_read, 20);
  EXPECT_EQ(run().totals.calls_2400, 0);
}

// A bulletin path that names a log (here in other letter case) cannot empty
// it: the open fails like any unopenable bulletin, every write of the listing
// then fails, and the 40th failure ends the run.
TEST_F(RunDriverTest, BulletinPathNamingALogLeavesTheLogAlone) {
  std::vector<std::string> config = config_lines("A.LOG", "NONE", "NONE");
  config[6] = "a.log";
  write_lines("CFG.TXT", config);
  write_lines("DOORS.LST", {"LORD,x"});
  const std::string log = crlf_lines({"09-06-93 (12:32) (1) RAY COOK (2400) (G) JACKSON, TN"});
  write("A.LOG", log);

  std::string expected = door_head({"LORD"}) + "ERROR: 75 NONE\r\n";
  for (int i = 0; i < 39; ++i) expected += "ERROR: 52 NONE\r\n";
  EXPECT_EQ(run_program({"CFG.TXT"}), kExitAborted);
  EXPECT_EQ(read("A.LOG"), log);
  EXPECT_EQ(read("DOORS.ERR"), expected);
}

TEST_F(RunDriverTest, ExitStatusIsZeroAfterANormalEnd) {
  write_lines("CFG.TXT", config_lines("A.LOG", "NONE", "NONE"));
  write_lines("DOORS.LST", {"LORD,x"});
  write_lines("A.LOG", {"09-06-93 (12:32) (1) RAY COOK (2400) (G) JACKSON, TN"});
  EXPECT_EQ(run_program({"CFG.TXT"}), 0);
  EXPECT_EQ(read("DOORS.ERR"), door_head({"LORD"}));
}

}  // namespace
}  // namespace norvane::testing
