/*
 * Checks how a command line is split into options and the run's own arguments, using two tables of
 * cases. parse_command_line reports through its return value, "" for success or the text of the
 * problem, and fills a CommandLine passed to it. Accepted lines are checked on the parser alone.
 * Refused lines go through the parser and then through the whole command inside a prepared board
 * folder, to show that the refusal comes before the run starts.
 */
#include "stats/run_options.h"

#include <string>
#include <vector>

#include "scan_board.h"

namespace norvane::testing {
namespace {

struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> run_arguments;
  // Filled by position, so the table depends on the member order of RunOutputs: JSON file, page
  // folder, picture folder, calls file, lists file. An empty string stands for an option that was
  // not given.
  RunOutputs outputs;
};

class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, SplitsOptionsFromTheRunsArguments) {
  const ParseCase& c = GetParam();
  CommandLine line;
  // Filled beforehand so that a parser which appended to old arguments would fail: NoArguments
  // expects an empty list here, not "left over".
  line.run_arguments = {"left over"};
  EXPECT_EQ(parse_command_line(c.arguments, line), "");
  EXPECT_EQ(line.run_arguments, c.run_arguments);
  EXPECT_EQ(line.outputs.json_file, c.outputs.json_file);
  EXPECT_EQ(line.outputs.html_dir, c.outputs.html_dir);
  EXPECT_EQ(line.outputs.png_dir, c.outputs.png_dir);
  EXPECT_EQ(line.outputs.calls_file, c.outputs.calls_file);
  EXPECT_EQ(line.outputs.lists_file, c.outputs.lists_file);
}

// Without options several words may form the name, so "MY", "CFG" stays two arguments. With
// options, their order is free, and pages and pictures may share one folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    ::testing::Values(
        // Without options every argument is the run's, joined as always.
        ParseCase{"NoArguments", {}, {}, {}},
        ParseCase{"OneName", {"NORVANE.CFG"}, {"NORVANE.CFG"}, {}},
        ParseCase{"NameInTwoWords", {"MY", "CFG"}, {"MY", "CFG"}, {}},
        ParseCase{"SingleDashIsAName", {"-x"}, {"-x"}, {}},
        ParseCase{
            "Json", {"--json", "out/s.json", "CFG"}, {"CFG"}, {"out/s.json", "", "", "", "", ""}},
        ParseCase{"AllThree",
                  {"--json", "s.json", "--html", "web", "--png", "pics", "CFG"},
                  {"CFG"},
                  {"s.json", "web", "pics", "", "", ""}},
        ParseCase{"AnyOrder",
                  {"--png", "pics", "--json", "s.json", "--html", "web", "CFG"},
                  {"CFG"},
                  {"s.json", "web", "pics", "", "", ""}},
        ParseCase{"SameFolderTwice",
                  {"--html", "web", "--png", "web", "MY CFG"},
                  {"MY CFG"},
                  {"", "web", "web", "", "", ""}},
        ParseCase{"CallsAndLists",
                  {"--lists", "C:LISTS.CFG", "--calls", "calls.jsonl", "CFG"},
                  {"CFG"},
                  {"", "", "", "calls.jsonl", "C:LISTS.CFG", ""}},
        ParseCase{"BoardName",
                  {"--board", "The Norvane BBS", "--html", "web", "CFG"},
                  {"CFG"},
                  {"", "web", "", "", "", "The Norvane BBS"}}),
    [](const auto& test) { return std::string(test.param.name); });

struct BadCase {
  const char* name;
  std::vector<std::string> arguments;
  // The bare problem as the parser returns it; the command puts "norvane: " before it and the
  // usage line after it.
  const char* problem;
};

// Needs the board fixture as well as the parameter, since these cases check files on disk.
class BadCommandLineTest : public BoardTest, public ::testing::WithParamInterface<BadCase> {};

// Bad input is told on standard error with exit status 2 before any file is
// read or written: the board's files stay as they were and nothing is shown.
TEST_P(BadCommandLineTest, NamesTheProblemAndTouchesNothing) {
  const BadCase& c = GetParam();
  // A complete, runnable board: with inputs missing, the files could stay untouched merely because
  // the run failed early.
  write_lines("CFG.TXT", config_lines("NODE1.LOG", "NONE", "NONE"));
  write_lines("DOORS.LST", {"LORD,x"});
  write_lines("NODE1.LOG", {"09-06-93 (12:32) (1) RAY COOK (2400) (G) JACKSON, TN"});
  // Markers in two files that a normal run writes anew, so a run that started would show in their
  // content.
  write("DOORS.ERR", "kept");
  write("B1.TXT", "old listing");

  CommandLine line;
  EXPECT_EQ(parse_command_line(c.arguments, line), c.problem);

  // A run that ends with the fatal report also gives 2, so the status alone proves little; the
  // exact message and the empty screen below tell the two apart.
  EXPECT_EQ(run_command(c.arguments), 2);
  EXPECT_EQ(messages_, std::string("norvane: ") + c.problem +
                           "\nUsage: norvane [--json FILE] [--html DIR] [--png DIR] [--calls FILE] "
                           "[--lists FILE] [--history] [--board NAME] CONFIGFILE\n");
  EXPECT_EQ(shown_, "");
  EXPECT_EQ(read("DOORS.ERR"), "kept");
  EXPECT_EQ(read("B1.TXT"), "old listing");
  // None of these exist beforehand: the bulletins would come from a run, OUT.JSON and WEB from
  // options in the table.
  for (const char* name : {"B1.ANS", "B2.TXT", "OUT.JSON", "WEB", "PICS"}) {
    EXPECT_FALSE(exists(name)) << name;
  }
}

// An option's value is missing if it is empty or is itself an option: in "--png --json OUT.JSON"
// the word --json is not taken as the folder. Once an option is present only one name is accepted,
// and a name of blanks counts as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLineTest,
    ::testing::Values(
        BadCase{"JsonWithoutFile", {"--json"}, "--json needs a file name"},
        BadCase{
            "HtmlWithoutFolder", {"--json", "OUT.JSON", "--html"}, "--html needs a folder name"},
        BadCase{"PngFollowedByOption",
                {"--png", "--json", "OUT.JSON", "CFG.TXT"},
                "--png needs a folder name"},
        BadCase{"EmptyArgument", {"--json", "", "CFG.TXT"}, "--json needs a file name"},
        BadCase{"UnknownOption", {"--jsn", "OUT.JSON", "CFG.TXT"}, "unknown option --jsn"},
        BadCase{"UnknownOptionAlone", {"--helpx"}, "unknown option --helpx"},
        BadCase{"HelpWithMore", {"--help", "CFG.TXT"}, "--help must be the only argument"},
        BadCase{"TwoNames",
                {"--json", "OUT.JSON", "CFG.TXT", "OTHER.CFG"},
                "two configuration names: CFG.TXT and OTHER.CFG"},
        BadCase{"OptionAfterName",
                {"CFG.TXT", "--json", "OUT.JSON"},
                "--json after the configuration file's name"},
        BadCase{"NoName", {"--html", "WEB"}, "no configuration file named"},
        BadCase{"BlankName", {"--html", "WEB", "  "}, "no configuration file named"},
        BadCase{"OptionTwice",
                {"--json", "OUT.JSON", "--json", "B.JSON", "CFG.TXT"},
                "--json given twice"},
        BadCase{"CallsWithoutFile",
                {"--calls", "--json", "OUT.JSON", "CFG.TXT"},
                "--calls needs a file name"},
        BadCase{"CallsOverJson",
                {"--json", "OUT.JSON", "--calls", "OUT.JSON", "CFG.TXT"},
                "--calls and --json name the same file"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace norvane::testing
