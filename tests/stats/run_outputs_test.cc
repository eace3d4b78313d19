#include "stats/run_outputs.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scan_board.h"

namespace norvane::testing {
namespace {

// The specified results of a run: its exit status, the final screen, and
// every file of the board folder with its bytes.
struct RunResult {
  int status;
  std::string screen;
  std::map<std::string, std::string> files;
  bool operator==(const RunResult&) const = default;
};

class RunOutputsTest : public BoardTest {
 protected:
  void write_board(const std::string& node1 = "NODE1.LOG") {
    write_lines("CFG.TXT", config_lines(node1, "NONE", "NONE"));
    write_lines("DOORS.LST", {"LORD,x", "MAIL,x"});
    write_lines("NODE1.LOG", {
                                 "09-06-93 (12:32) (1) RAY COOK (2400) (G) JACKSON, TN",
                                 "      Opened Door (LORD) at 12:40",
                                 "      (D) GAME.ZIP  Completed using Z (B)  T/E=1  CPS=228",
                                 "      Minutes Used: 21",
                             });
  }

  // Runs the command line in a fresh copy of the board folder "BOARD" and
  // returns what the run left there; the outputs go to ../OUT.
  RunResult run_board(std::vector<std::string> arguments) {
    std::filesystem::remove_all("RUN");
    std::filesystem::copy("BOARD", "RUN", std::filesystem::copy_options::recursive);
    std::filesystem::current_path("RUN");
    shown_.clear();
    RunResult result{run_command(std::move(arguments)), shown_, {}};
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      result.files[entry.path().filename().string()] = read(entry.path().string());
    }
    std::filesystem::current_path("..");
    return result;
  }

  // The board written into BOARD, and a run of it without options.
  RunResult board_and_plain_run(const std::string& node1 = "NODE1.LOG") {
    std::filesystem::create_directory("BOARD");
    std::filesystem::current_path("BOARD");
    write_board(node1);
    std::filesystem::current_path("..");
    return run_board({"CFG.TXT"});
  }
};

struct OutputCase {
  const char* name;
  std::vector<std::string> options;
  int status;           // of the run with these options
  const char* message;  // the start of its message, "" for none
};

class OutputOptionTest : public RunOutputsTest, public ::testing::WithParamInterface<OutputCase> {};

// Every option leaves the specified outputs as a run without options makes
// them; an output that cannot be written is told after the complete run and
// gives exit status 4.
TEST_P(OutputOptionTest, LeavesTheRunsOwnOutputsAsTheyAre) {
  const OutputCase& c = GetParam();
  const RunResult plain = board_and_plain_run();
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(plain.files.size(), 12u);  // 4 inputs, DOORS.ERR, 8 bulletins
  EXPECT_EQ(messages_, "");
  std::filesystem::create_directory("OUT");
  write("OUT/A FILE", "x");

  std::vector<std::string> arguments = c.options;
  arguments.push_back("CFG.TXT");
  const RunResult with_options = run_board(arguments);
  EXPECT_EQ(with_options.status, c.status);
  EXPECT_EQ(with_options.screen, plain.screen);
  EXPECT_EQ(with_options.files, plain.files);
  EXPECT_TRUE(messages_.starts_with(c.message)) << messages_;
  EXPECT_EQ(messages_.empty(), std::string(c.message).empty()) << messages_;
  EXPECT_EQ(messages_.find('\n'), messages_.empty() ? std::string::npos : messages_.size() - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputOptionTest,
    ::testing::Values(
        OutputCase{"Json", {"--json", "../OUT/S.JSON"}, 0, ""},
        OutputCase{"Html", {"--html", "../OUT/WEB"}, 0, ""},
        OutputCase{"Png", {"--png", "../OUT/PICS"}, 0, ""},
        OutputCase{"AllThree",
                   {"--png", "../OUT/WEB", "--json", "../OUT/S.JSON", "--html", "../OUT/WEB"},
                   0,
                   ""},
        OutputCase{"JsonInAMissingFolder",
                   {"--json", "../OUT/NO/S.JSON"},
                   4,
                   "norvane: --json ../OUT/NO/S.JSON: "},
        OutputCase{"JsonOntoAFolder", {"--json", "../OUT"}, 4, "norvane: --json ../OUT: "},
        OutputCase{"HtmlUnderAFile",
                   {"--html", "../OUT/A FILE/WEB"},
                   4,
                   "norvane: --html ../OUT/A FILE/WEB: "},
        OutputCase{"PngUnderAFile",
                   {"--png", "../OUT/A FILE/PICS"},
                   4,
                   "norvane: --png ../OUT/A FILE/PICS: "}),
    [](const auto& test) { return std::string(test.param.name); });

// --html and --png make a page and a picture of each ANSI bulletin the run
// wrote, named after it, and the index lists the pages with the run's date.
TEST_F(RunOutputsTest, CopiesAreMadeOfEachAnsiBulletinWritten) {
  board_and_plain_run();
  const RunResult run = run_board({"--html", "../OUT/WEB", "--png", "../OUT/WEB", "CFG.TXT"});
  ASSERT_EQ(run.status, 0) << messages_;
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::directory_iterator("OUT/WEB")) {
    made.push_back(entry.path().filename().string());
  }
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"B1.ANS.html", "B1.ANS.png", "B2.ANS.html",
                                            "B2.ANS.png", "B3.ANS.html", "B3.ANS.png",
                                            "B4.ANS.html", "B4.ANS.png", "index.html"}));
  const std::string index = read("OUT/WEB/index.html");
  for (const char* page : {"B1.ANS.html", "B2.ANS.html", "B3.ANS.html", "B4.ANS.html"}) {
    EXPECT_NE(index.find(page), std::string::npos) << page;
  }
  EXPECT_NE(index.find("12-21-1993"), std::string::npos);
  EXPECT_EQ(read("OUT/WEB/B1.ANS.png").substr(1, 3), "PNG");
}

// The JSON never replaces a file the run read: the configuration, the door
// list or a log, by whatever name it is given. It is caught before any
// output is written: status 2.
TEST_F(RunOutputsTest, JsonNeverReplacesAnInput) {
  const RunResult plain = board_and_plain_run();
  for (const char* input : {"CFG.TXT", "DOORS.LST", "NODE1.LOG", "../RUN/NODE1.LOG"}) {
    const RunResult with_json = run_board({"--json", input, "CFG.TXT"});
    EXPECT_EQ(with_json.status, 2) << input;
    EXPECT_EQ(with_json.files, plain.files) << input;
    EXPECT_EQ(messages_, std::string("norvane: --json ") + input +
                             ": a file this run reads or writes; no output written\n");
  }
}

TEST_F(RunOutputsTest, JsonThatCannotBeWrittenLeavesNoTemporaryFile) {
  board_and_plain_run();
  std::filesystem::create_directories("OUT/S.JSON");
  EXPECT_EQ(run_board({"--json", "../OUT/S.JSON", "CFG.TXT"}).status, 4);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("OUT")) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"S.JSON"});
  EXPECT_TRUE(std::filesystem::is_empty("OUT/S.JSON"));
}

// A run that stopped at its 40th error, or with the fatal report, keeps its
// status; the failed output is still told.
TEST_F(RunOutputsTest, StoppedRunKeepsItsStatus) {
  const RunResult aborted = board_and_plain_run("MISSING.LOG");
  ASSERT_EQ(aborted.status, 1);
  // Neither can be made under a file.
  RunResult with_options =
      run_board({"--json", "CFG.TXT/S.JSON", "--html", "CFG.TXT/WEB", "CFG.TXT"});
  EXPECT_EQ(with_options, aborted);
  // The pages first, the JSON last.
  EXPECT_TRUE(messages_.starts_with("norvane: --html CFG.TXT/WEB: ")) << messages_;
  EXPECT_NE(messages_.find("\nnorvane: --json CFG.TXT/S.JSON: "), std::string::npos) << messages_;

  std::filesystem::remove("BOARD/DOORS.LST");
  const RunResult fatal = run_board({"CFG.TXT"});
  ASSERT_EQ(fatal.status, 2);
  with_options = run_board({"--json", "CFG.TXT/S.JSON", "CFG.TXT"});
  EXPECT_EQ(with_options, fatal);
  EXPECT_TRUE(messages_.starts_with("norvane: --json CFG.TXT/S.JSON: ")) << messages_;
}

// The copies are made of the ANSI bulletins whose files the run opened: the
// host file each configured name resolves to, and the name's last part.
TEST_F(RunOutputsTest, AnsiBulletinsAreThoseTheRunWrote) {
  std::vector<std::string> config = config_lines("NODE1.LOG", "NONE", "NONE");
  config[7] = "SUB\\b1.ans";       // a folder that exists in other letter case
  config[11] = "MISSING\\B3.ANS";  // no such folder: nothing is written
  write_lines("CFG.TXT", config);
  write_lines("DOORS.LST", {"LORD,x"});
  write_lines("NODE1.LOG", {"09-06-93 (12:32) (1) RAY COOK (2400) (G) JACKSON, TN"});
  std::filesystem::create_directory("sub");
  ASSERT_EQ(run_in_process(), 0);
  ASSERT_TRUE(exists("sub/b1.ans"));

  const std::vector<AnsiBulletin> bulletins = ansi_bulletins_written(run());
  ASSERT_EQ(bulletins.size(), 2u);  // no transfer: kind 4 is not written
  EXPECT_EQ(bulletins[0].host_path, "sub/b1.ans");
  EXPECT_EQ(bulletins[0].name, "b1.ans");
  EXPECT_EQ(bulletins[1].host_path, "B2.ANS");
  EXPECT_EQ(bulletins[1].name, "B2.ANS");
}

}  // namespace
}  // namespace norvane::testing
