// The error trap: resume next, ending from the handler, the fatal report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime_test_support.h"
#include "tests/support/case_names.h"
#include "textrt/statements.h"

namespace textrt::testing {
namespace {

using StatementsTest = RuntimeTest;

using textrt::FileMode;
using textrt::Runtime;
using textrt::Text;

TEST(TrapTest, FailingStepStoresNothingAndTheNextStepFollows) {
  CapturedRuntime cr;
  Runtime& rt = *cr.rt;
  std::vector<std::string> trace;
  Text part = "before";
  int status = rt.run([&] {
    rt.set_error_handler([&](int error) {
      trace.push_back("handler " + std::to_string(error) + " " + std::to_string(rt.error_number()) +
                      (rt.in_handler() ? " in" : " out"));
    });
    rt.step([&] { trace.push_back("step 1"); });
    rt.step([&] {
      part = textrt::text_mid("ABC", 0, 1);  // raises 5
      trace.push_back("rest of step 2");
    });
    rt.step([&] { trace.push_back("step 3, error " + std::to_string(rt.error_number())); });
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(part, "before");
  EXPECT_EQ(trace, (std::vector<std::string>{"step 1", "handler 5 5 in", "step 3, error 0"}));
  EXPECT_FALSE(rt.in_handler());
}

// A routine of steps called from a step: the failure resumes inside it, and
// the caller's step carries on after the call.
TEST(TrapTest, FailureInsideARoutineResumesInsideIt) {
  CapturedRuntime cr;
  Runtime& rt = *cr.rt;
  std::vector<std::string> trace;
  auto routine = [&] {
    rt.step([&] {
      Text line;
      rt.read_line(9, line);  // not open: 52
      trace.push_back("not reached");
    });
    rt.step([&] { trace.push_back("routine step 2"); });
  };
  rt.run([&] {
    rt.set_error_handler([&](int error) { trace.push_back("error " + std::to_string(error)); });
    rt.step([&] {
      routine();
      trace.push_back("after the call");
    });
  });
  EXPECT_EQ(trace, (std::vector<std::string>{"error 52", "routine step 2", "after the call"}));
}

TEST(TrapTest, HandlerEndsTheRunAndPendingOutputIsWritten) {
  ScratchDir dir;
  CapturedRuntime cr;
  Runtime& rt = *cr.rt;
  bool later_step_ran = false;
  int status = rt.run([&] {
    rt.set_error_handler([&](int) { rt.end_run(7); });
    rt.step([&] { rt.open_file(dir / "OUT", 2, FileMode::Output); });
    rt.step([&] { rt.write_file(2, "pending", textrt::line_end); });
    rt.step([&] { rt.open_file(dir / "MISSING", 1, FileMode::Input); });
    rt.step([&] { later_step_ran = true; });
  });
  EXPECT_EQ(status, 7);
  EXPECT_FALSE(later_step_ran);
  EXPECT_EQ(dir.read("OUT"), "pending\r\n");
}

TEST(TrapTest, ErrorOutsideAnyStepEndsTheRunNormallyAfterTheHandler) {
  CapturedRuntime cr;
  Runtime& rt = *cr.rt;
  int handled = 0;
  bool after = false;
  int status = rt.run([&] {
    rt.set_error_handler([&](int error) { handled = error; });
    rt.set_cursor(0, 1);
    after = true;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(handled, 5);
  EXPECT_FALSE(after);
}

// The report goes to the console piece by piece; on a redirected run it is
// part of the final screen. The address is any fixed-format location: a '#'
// in the expected screen stands for one upper-case hexadecimal digit.
struct ReportCase {
  std::string module_name;
  bool numbered;
  bool with_handler;
  std::string expected;
};

bool matches_screen(const std::string& shown, const std::string& expected) {
  if (shown.size() != expected.size()) return false;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    bool hex = (shown[i] >= '0' && shown[i] <= '9') || (shown[i] >= 'A' && shown[i] <= 'F');
    if (expected[i] == '#' ? !hex : shown[i] != expected[i]) return false;
  }
  return true;
}

class FatalReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(FatalReportTest, EndsWithExit2AndTheReportOnTheConsole) {
  const ReportCase& k = GetParam();
  ScratchDir dir;
  textrt::RuntimeOptions options;
  options.module_name = k.module_name;
  options.numbered_statements = k.numbered;
  CapturedRuntime cr(false, options);
  Runtime& rt = *cr.rt;
  bool later_step_ran = false;
  int status = rt.run([&] {
    if (k.with_handler) {
      // The handler itself fails: the second error is the one reported.
      rt.set_error_handler([&](int) {
        Text line;
        rt.read_line(3, line);
      });
    }
    rt.step([&] { rt.open_file(dir / "OUT", 2, FileMode::Output); });
    rt.step([&] { rt.write_file(2, "kept"); });
    rt.step([&] { rt.write_text("Working"); });
    rt.step([&] { rt.delete_files(dir / "NONE.*"); });  // 53
    rt.step([&] { later_step_ran = true; });
  });
  EXPECT_EQ(status, 2);
  EXPECT_FALSE(later_step_ran);
  EXPECT_TRUE(matches_screen(cr.shown, k.expected)) << cr.shown;
  EXPECT_EQ(dir.read("OUT"), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FatalReportTest,
    ::testing::Values(
        // 77 columns are used when the address comes: it starts a fresh row.
        ReportCase{"KESTI   ", false, true,
                   "Working\nBad file name or number in line No line number in module KESTI    "
                   "at address\n####:####\n"},
        ReportCase{"NORVANE ", true, true,
                   "Working\nBad file name or number in line 0 of module NORVANE  at address "
                   "####:####\n"},
        // Without a handler the first error is reported.
        ReportCase{"NORVANE ", true, false,
                   "Working\nFile not found in line 0 of module NORVANE  at address "
                   "####:####\n"}),
    case_names::by([](const ReportCase& c) {
      return case_names::fields(c.module_name, c.numbered ? "numbered" : "unnumbered",
                                c.with_handler ? "in_handler" : "");
    }));

// What is still buffered is written out as the run ends; a failure there is
// not a success. A full disk takes the open and refuses every write.
TEST(TrapTest, WriteOutFailingAtTheEndGivesTheFatalReport) {
  textrt::RuntimeOptions options;
  options.module_name = "NORVANE ";
  options.numbered_statements = true;
  ScratchDir dir;
  CapturedRuntime cr(false, full_disk_options(options));
  Runtime& rt = *cr.rt;
  int status = rt.run([&] {
    rt.set_error_handler([](int) {});
    rt.step([&] { rt.open_file(dir / "OUT", 6, FileMode::Output); });
    rt.step([&] { rt.write_file(6, "ERROR: 53 A.LOG", textrt::line_end); });
    rt.step([&] { rt.write_text("Done"); });
  });
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(matches_screen(cr.shown,
                             "Done\nDisk full in line 0 of module NORVANE  at address ####:####\n"))
      << cr.shown;
}

// An ending that already reports a failure keeps its own status and screen.
TEST(TrapTest, WriteOutFailingAfterAFailureEndingKeepsItsStatus) {
  ScratchDir dir;
  CapturedRuntime cr(false, full_disk_options());
  Runtime& rt = *cr.rt;
  int status = rt.run([&] {
    rt.step([&] { rt.open_file(dir / "OUT", 2, FileMode::Output); });
    rt.step([&] { rt.write_file(2, "line", textrt::line_end); });
    rt.step([&] { rt.write_text("Error:  61 "); });
    rt.step([&] { rt.end_run(1); });
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(cr.shown, "Error:  61\n");
}

// The end test of a read loop: a failing test (file not open, or open for
// output) is no end, so the loop reads again; otherwise it is at_end itself.
TEST_F(StatementsTest, FailingEndTestIsNoEnd) {
  ScratchDir dir;
  dir.write("EMPTY", "");
  dir.write("ONE", "A\r\n");
  textrt::Statements st(rt);
  std::vector<int> errors;
  std::vector<bool> ends;
  rt.run([&] {
    rt.set_error_handler([&](int error) { errors.push_back(error); });
    ends.push_back(st.at_end(1));  // not open: 52
    rt.open_file(dir / "EMPTY", 1, FileMode::Input);
    ends.push_back(st.at_end(1));
    rt.open_file(dir / "ONE", 2, FileMode::Input);
    ends.push_back(st.at_end(2));
    rt.open_file(dir / "OUT", 3, FileMode::Output);
    ends.push_back(st.at_end(3));  // open for output: 54
  });
  EXPECT_EQ(ends, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(errors, (std::vector<int>{52, 54}));
}

// Statement methods are steps of their own; `let` stores only a result that
// was computed without raising.
TEST_F(StatementsTest, EachStatementIsAStepAndLetStoresOnlyResults) {
  textrt::Statements st(rt);
  std::vector<int> errors;
  Text line = "kept";
  Text part = "before";
  Text taken = "before";
  rt.run([&] {
    rt.set_error_handler([&](int error) { errors.push_back(error); });
    st.read_line(9, line);                                       // not open: 52
    st.let(part, [] { return textrt::text_mid("ABC", 0, 1); });  // 5
    st.let(taken, [] { return textrt::text_mid("ABC", 2, 1); });
    st.set_cursor(0, 1);  // 5
    st.write_text("after", textrt::line_end);
  });
  EXPECT_EQ(line, "kept");
  EXPECT_EQ(part, "before");
  EXPECT_EQ(taken, "B");
  EXPECT_EQ(errors, (std::vector<int>{52, 5, 5}));
  EXPECT_EQ(std::string(rt.console().row_bytes(1).substr(0, 5)), "after");
}

}  // namespace
}  // namespace textrt::testing
