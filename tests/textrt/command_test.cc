// The command line and starting another program.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime_test_support.h"
#include "textrt/statements.h"

namespace textrt::testing {
namespace {

using namespace std::string_literals;
using textrt::Text;

TEST(CommandTextTest, ArgumentsJoinedLeadingBlanksSkippedLettersUpperCased) {
  struct Case {
    std::vector<std::string> arguments;
    std::string text;
  };
  // Arguments are joined by one blank before leading blanks go, so {"", "x"} becomes " x" and then
  // "X"; trailing blanks stay. A carriage return or a zero byte ends the text, and byte 0x84
  // passes unchanged. The s suffix is needed for the zero byte: a plain literal would already end
  // there.
  const Case cases[] = {
      {{"  cfg.txt  "}, "CFG.TXT  "},
      {{"c:\\pcb\\stats.cfg", "extra"}, "C:\\PCB\\STATS.CFG EXTRA"},
      {{}, ""},
      {{"   "}, ""},
      {{"", "x"}, "X"},
      {{"ab\rcd"}, "AB"},
      {{"ab\0cd"s}, "AB"},
      {{"\x84z{}"}, "\x84Z{}"},
  };
  for (const Case& k : cases) {
    textrt::RuntimeOptions options;
    options.arguments = k.arguments;
    CapturedRuntime cr(false, options);
    EXPECT_EQ(cr.rt->command_text(), k.text);
  }
}

TEST(RunCommandTest, CommandTextOver124CharactersOrAMissingProgramRaise5) {
  CapturedRuntime cr;
  textrt::Runtime& rt = *cr.rt;
  // The limit counts the program's name and the joining blank: 4 + 1 + 120 = 125 is refused, while
  // 4 + 1 + 119 = 124 still runs.
  EXPECT_EQ(error_of([&] { rt.run_command({"true", std::string(120, 'a')}); }), 5);  // 125
  EXPECT_EQ(error_of([&] { rt.run_command({"true", std::string(119, 'a')}); }), 0);  // 124
  EXPECT_EQ(error_of([&] { rt.run_command({"no-such-program-anywhere"}); }), 5);
  EXPECT_EQ(error_of([&] { rt.run_command({}); }), 5);
  ScratchDir dir;
  dir.write("plain.txt", "not a program");
  EXPECT_EQ(error_of([&] { rt.run_command({dir / "plain.txt"}); }), 5);
  EXPECT_EQ(error_of([&] { rt.run_command({dir / "missing"}); }), 5);
  EXPECT_EQ(error_of([&] { rt.run_command({"false"}); }), 0);  // a failing program is no error
}

// How the program ended comes back: its exit status, or the signal that
// ended it.
TEST(RunCommandTest, ReturnsHowTheProgramEnded) {
  // In the shell, $$ is its own process number, so the last two cases make the program end itself
  // by a signal. The exit status is then 0, which is why success must also depend on `exited`.
  const struct {
    std::vector<Text> args;
    bool exited;
    int exit_status;
    int signal;
  } cases[] = {
      {{"true"}, true, 0, 0},
      {{"false"}, true, 1, 0},
      {{"sh", "-c", "exit 7"}, true, 7, 0},
      {{"sh", "-c", "kill -TERM $$"}, false, 0, SIGTERM},
      {{"sh", "-c", "kill -KILL $$"}, false, 0, SIGKILL},
  };
  CapturedRuntime cr;
  for (const auto& c : cases) {
    textrt::CommandEnd end = cr.rt->run_command(c.args);
    EXPECT_EQ(end.exited, c.exited) << c.args.back();
    EXPECT_EQ(end.exit_status, c.exit_status) << c.args.back();
    EXPECT_EQ(end.signal, c.signal) << c.args.back();
    EXPECT_EQ(end.succeeded(), c.exited && c.exit_status == 0) << c.args.back();
  }
  EXPECT_FALSE(textrt::CommandEnd{}.succeeded());  // nothing known to have run
}

// The statement keeps the ending only when the program ran.
TEST(RunCommandTest, StatementKeepsTheEndingOnlyWhenTheProgramRan) {
  CapturedRuntime cr;
  textrt::Runtime& rt = *cr.rt;
  textrt::Statements st(rt);
  int errors = 0;
  // The handler counts the error and lets the test go on to look at `end`.
  rt.set_error_handler([&](int) { ++errors; });
  textrt::CommandEnd end;
  st.run_command({"sh", "-c", "exit 4"}, end);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exit_status, 4);
  // This start fails, so `end` must still hold the 4 of the run before; the single counted error
  // shows that the failure was reported all the same.
  st.run_command({"no-such-program-anywhere"}, end);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(end.exit_status, 4);
}

// A start the host refuses: 7 when memory is short, 5 for any other reason;
// nothing ran, and the host was asked for the program found on PATH.
TEST(RunCommandTest, RefusedStartRaises7ForMemoryElse5) {
  for (const int refusal : {ENOMEM, EAGAIN, EACCES}) {
    std::vector<std::string> asked;
    // The hook lets other steps through by returning 0, and notes the program before refusing it.
    // Comparing the whole list afterwards also proves that a refused start is asked for just once,
    // even after EAGAIN.
    auto host = std::make_shared<test_support::FaultHost>(
        [&](test_support::FileStep step, const std::string& path) {
          if (step != test_support::FileStep::Start) return 0;
          asked.push_back(path);
          return refusal;
        });
    CapturedRuntime cr(false, test_support::quiet_options({}, host));
    // With /bin as the only folder to search, "sh" can resolve only to /bin/sh, the path expected
    // below.
    cr.environment["PATH"] = "/bin";
    textrt::CommandEnd end;
    EXPECT_EQ(error_of([&] {
                end = cr.rt->run_command({"sh", "-c", "exit 0"});
              }),
              refusal == ENOMEM ? 7 : 5)
        << refusal;
    EXPECT_FALSE(end.exited) << refusal;
    EXPECT_EQ(asked, std::vector<std::string>{"/bin/sh"}) << refusal;
  }
}

TEST(ErrorLineTest, GoesToTheErrorOutputAndNotToTheConsole) {
  std::string errors;
  textrt::RuntimeOptions options;
  options.error_output = [&](std::string_view bytes) { errors += bytes; };
  CapturedRuntime cr(false, options);
  // Clearing first gives the screen a known state, so a stray character in row 1 would show
  // against the 80 blanks.
  cr.rt->clear_screen();
  cr.rt->write_error_line("kesti: one line");
  cr.rt->write_error_line("");
  EXPECT_EQ(errors, "kesti: one line\n\n");
  EXPECT_EQ(cr.rt->console().row_bytes(1), std::string(80, ' '));
}

TEST(FullPathTest, IsTheHostFileThatANameReachesFromTheCurrentFolder) {
  ScratchDir dir;
  dir.write("PCB/CALLER1", "x");
  CapturedRuntime cr;
  cr.environment["DOSDRIVE_C"] = dir.path();
  // A name without a drive is resolved against the process's working folder, so the expected path
  // is built from it.
  const std::filesystem::path here = std::filesystem::current_path();
  EXPECT_EQ(cr.rt->full_path("1221-10.35"), (here / "1221-10.35").string());
  EXPECT_EQ(cr.rt->full_path("C:\\PCB\\CALLER1"), dir / "PCB/CALLER1");
  EXPECT_EQ(cr.rt->full_path("c:\\pcb\\caller1"), dir / "PCB/CALLER1");  // as it exists
  // The dots are resolved in the text alone: "b/.." cancels out, and /a need not exist.
  EXPECT_EQ(cr.rt->full_path("/a/./b/../c"), "/a/c");
  // A character that no file name may hold gives 64; a drive without a folder gives 68. This test
  // sets a folder for drive C only.
  EXPECT_EQ(error_of([&] { cr.rt->full_path("A<B"); }), 64);
  EXPECT_EQ(error_of([&] { cr.rt->full_path("Q:\\X"); }), 68);
}

// Arguments reach the program as they are: no command interpreter reads them.
TEST(RunCommandTest, ArgumentsArePassedWithoutAShell) {
  ScratchDir dir;
  CapturedRuntime cr;
  // A shell would split the first name at the semicolon and run the second one's $(...). Either
  // would make a PWNED file in the working folder of the run, so the checks below look there as
  // well as in the scratch folder.
  cr.rt->run_command({"touch", dir / "x;touch PWNED", dir / "$(touch PWNED2)"});
  EXPECT_TRUE(dir.exists("x;touch PWNED"));  // there as soon as the call returns
  EXPECT_TRUE(dir.exists("$(touch PWNED2)"));
  EXPECT_FALSE(dir.exists("PWNED"));
  EXPECT_FALSE(dir.exists("PWNED2"));
  EXPECT_FALSE(std::filesystem::exists("PWNED"));
  EXPECT_FALSE(std::filesystem::exists("PWNED2"));
}

// The program is looked up on the environment option's PATH, never on the
// process's own, and gets PATH and the drive variables as the option gives
// them.
TEST(RunCommandTest, ProgramAndItsDrivesComeFromTheEnvironmentOption) {
  ScratchDir dir;
  // The script writes the two variables it received into the file named by its first argument. It
  // names its interpreter by full path, so it starts even though PATH will hold only the scratch
  // folder's bin.
  dir.write("bin/SHOWENV", "#!/bin/sh\nprintf '%s|%s' \"$PATH\" \"$DOSDRIVE_C\" > \"$1\"\n");
  // Without the execute permission the script could not be started, and the second run would fail
  // like the first.
  std::filesystem::permissions(dir / "bin/SHOWENV", std::filesystem::perms::owner_all);
  CapturedRuntime cr;
  // PATH does not lead to the script yet, so the start fails and "unseen" is never written.
  EXPECT_EQ(error_of([&] { cr.rt->run_command({"SHOWENV", dir / "unseen"}); }), 5);
  cr.environment["PATH"] = dir / "bin";
  cr.environment["DOSDRIVE_C"] = dir.path();
  EXPECT_EQ(error_of([&] { cr.rt->run_command({"SHOWENV", dir / "seen"}); }), 0);
  EXPECT_FALSE(dir.exists("unseen"));
  EXPECT_EQ(dir.read("seen"), dir / "bin" + "|" + dir.path());
}

TEST(PauseTest, WaitsOnlyWhenRealPausesAreOn) {
  using Clock = std::chrono::steady_clock;
  // A runtime is built directly here because the captured one has real pauses off.
  textrt::RuntimeOptions options;
  options.output = [](std::string_view) {};
  options.real_pauses = true;
  textrt::Runtime real(options);
  auto start = Clock::now();
  real.pause(60);
  // Only a lower bound is checked, as a loaded machine may wake later than asked. The steady clock
  // keeps changes of the system time out of the measure.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(60));

  CapturedRuntime quick;  // real pauses off
  start = Clock::now();
  // A real pause would take five seconds, so the one-second bound tells the two apart with room
  // for a slow machine.
  quick.rt->pause(5000);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace textrt::testing
