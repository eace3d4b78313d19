// The command line and starting another program.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime_test_support.h"

namespace textrt::testing {
namespace {

using namespace std::string_literals;
using textrt::Text;

TEST(CommandTextTest, ArgumentsJoinedLeadingBlanksSkippedLettersUpperCased) {
  struct Case {
    std::vector<std::string> arguments;
    std::string text;
  };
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
  EXPECT_EQ(error_of([&] { rt.run_command({"true", std::string(120, 'a')}); }), 5);  // 125
  EXPECT_EQ(error_of([&] { rt.run_command({"true", std::string(119, 'a')}); }), 0);  // 124
  EXPECT_EQ(error_of([&] { rt.run_command({"no-such-program-anywhere"}); }), 5);
  EXPECT_EQ(error_of([&] { rt.run_command({}); }), 5);
  ScratchDir dir;
  dir.write("plain.txt", "not a program");
  EXPECT_EQ(error_of([&] { rt.run_command({dir / "plain.txt"}); }), 5);
  EXPECT_EQ(error_of([&] { rt.run_command({dir / "missing"}); }), 5);
  EXPECT_EQ(error_of([&] { rt.run_command({"false"}); }), 0);  // its status is not reported
}

// Arguments reach the program as they are: no command interpreter reads them.
TEST(RunCommandTest, ArgumentsArePassedWithoutAShell) {
  ScratchDir dir;
  CapturedRuntime cr;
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
  dir.write("bin/SHOWENV", "#!/bin/sh\nprintf '%s|%s' \"$PATH\" \"$DOSDRIVE_C\" > \"$1\"\n");
  std::filesystem::permissions(dir / "bin/SHOWENV", std::filesystem::perms::owner_all);
  CapturedRuntime cr;
  EXPECT_EQ(error_of([&] { cr.rt->run_command({"SHOWENV", dir / "unseen"}); }), 5);
  cr.environment["PATH"] = dir / "bin";
  cr.environment["DOSDRIVE_C"] = dir.path();
  EXPECT_EQ(error_of([&] { cr.rt->run_command({"SHOWENV", dir / "seen"}); }), 0);
  EXPECT_FALSE(dir.exists("unseen"));
  EXPECT_EQ(dir.read("seen"), dir / "bin" + "|" + dir.path());
}

TEST(PauseTest, WaitsOnlyWhenRealPausesAreOn) {
  using Clock = std::chrono::steady_clock;
  textrt::RuntimeOptions options;
  options.output = [](std::string_view) {};
  options.real_pauses = true;
  textrt::Runtime real(options);
  auto start = Clock::now();
  real.pause(60);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(60));

  CapturedRuntime quick;  // real pauses off
  start = Clock::now();
  quick.rt->pause(5000);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace textrt::testing
