/*
 * Checks how a DOS-style path becomes a host path: separators, letter case, drive letters and
 * refused characters. Tests that need files write them into a ScratchDir of their own, and
 * resolve_path gets its variables from a function that environment() builds over a local map, so
 * the process's real environment plays no part in those calls. Failures are compared as the
 * numbers error_of gives back, with 0 for a call that raises nothing. The last test goes through a
 * Runtime, to see that open_file follows the same mapping.
 */
#include "textrt/host_path.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runtime_test_support.h"

namespace textrt::testing {
namespace {

using textrt::resolve_path;

// The function returned keeps only the pointer, so the map must outlive it. A name that is not in
// the map gives nullptr, while one set to "" gives an empty string.
textrt::EnvLookup environment(const std::map<std::string, std::string>* vars) {
  return [vars](const char* name) -> const char* {
    auto it = vars->find(name);
    return it == vars->end() ? nullptr : it->second.c_str();
  };
}

TEST(HostPathTest, BackslashesSeparateAndCaseIsMatchedPerComponent) {
  ScratchDir dir;
  dir.write("Pcb/Main/Caller", "x");
  std::map<std::string, std::string> none;
  auto env = environment(&none);
  const std::string d = dir.path();
  EXPECT_EQ(resolve_path(d + "\\PCB\\MAIN\\CALLER", env), d + "/Pcb/Main/Caller");
  EXPECT_EQ(resolve_path(d + "/pcb\\main/caller", env), d + "/Pcb/Main/Caller");
  // A missing file keeps the case as written, in the directory that was found.
  EXPECT_EQ(resolve_path(d + "\\PCB\\DOORS.ERR", env), d + "/Pcb/DOORS.ERR");
  // Beyond a missing directory nothing more is looked up.
  EXPECT_EQ(resolve_path(d + "\\NEW\\PCB", env), d + "/NEW/PCB");
}

TEST(HostPathTest, AnExactMatchWinsOverOtherCases) {
  ScratchDir dir;
  // This needs a file system that tells case apart: both files must exist side by side, so that
  // each spelling has an exact match and a rival.
  dir.write("log", "lower");
  dir.write("LOG", "upper");
  std::map<std::string, std::string> none;
  auto env = environment(&none);
  EXPECT_EQ(resolve_path(dir / "log", env), dir / "log");
  EXPECT_EQ(resolve_path(dir / "LOG", env), dir / "LOG");
}

TEST(HostPathTest, LongNamesAndSeveralDotsReachTheFileOfThatName) {
  ScratchDir dir;
  dir.write("caller.log.new", "x");
  dir.write("averyverylongname.text", "x");
  std::map<std::string, std::string> none;
  auto env = environment(&none);
  // Nothing is cut to eight and three characters: the second name has 17 before its dot.
  EXPECT_EQ(resolve_path(dir / "CALLER.LOG.NEW", env), dir / "caller.log.new");
  EXPECT_EQ(resolve_path(dir / "AVeryVeryLongName.TEXT", env), dir / "averyverylongname.text");
  EXPECT_EQ(resolve_path("A B.TXT", env), "A B.TXT");  // a blank is an ordinary character
}

TEST(HostPathTest, DriveLetterMapsThroughDosdriveVariables) {
  ScratchDir dir;
  dir.write("PCB/CALLER", "x");
  std::map<std::string, std::string> vars{{"DOSDRIVE_C", dir.path()}, {"DOSDRIVE_E", ""}};
  auto env = environment(&vars);
  EXPECT_EQ(resolve_path("C:\\PCB\\CALLER", env), dir / "PCB/CALLER");
  EXPECT_EQ(resolve_path("c:\\pcb\\caller", env), dir / "PCB/CALLER");
  // Without a separator after the colon the rest is still taken from the top of the mapped folder.
  EXPECT_EQ(resolve_path("C:PCB\\CALLER", env), dir / "PCB/CALLER");
  EXPECT_EQ(error_of([&] { resolve_path("D:\\PCB\\CALLER", env); }), 68);
  EXPECT_EQ(error_of([&] { resolve_path("E:\\X", env); }), 68);  // set but empty
}

TEST(HostPathTest, BadCharactersRaise64) {
  // C is mapped so that the 64 expected for the C: names cannot be confused with the 68 of an
  // unmapped drive.
  std::map<std::string, std::string> vars{{"DOSDRIVE_C", "/tmp"}};
  auto env = environment(&vars);
  struct Case {
    std::string name;
    // Passed on as the third argument. It allows * and ? in the last component only: C:\X\A?B.*
    // passes, but C:\T?P\*.* still raises 64.
    bool wildcards;
    int error;
  };
  const Case cases[] = {
      {"A<B", false, 64},
      {"A>B", false, 64},
      {"A|B", false, 64},
      {"A\"B", false, 64},
      {"A+B", false, 64},
      {"A,B", false, 64},
      {"A;B", false, 64},
      {"A=B", false, 64},
      {"A[B", false, 64},
      {"A]B", false, 64},
      {"A\x01"
       "B",
       false, 64},
      {"AB:C", false, 64},
      {"C:\\A:B", false, 64},
      {"*.TXT", false, 64},
      {"A?B", false, 64},
      {"", false, 64},
      {"*.TXT", true, 0},
      {"C:\\T?P\\*.*", true, 64},
      {"C:\\X\\A?B.*", true, 0},
      {"A.B.C", false, 0},
      {"ÄÖ.TXT", false, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(error_of([&] { resolve_path(k.name, env, k.wildcards); }), k.error) << k.name;
  }
}

TEST(HostPathTest, RuntimeOpensThroughTheMappedDrive) {
  ScratchDir dir;
  dir.write("PCB/MAIN/CALLER", "first\r\n");
  CapturedRuntime cr;
  // Set before the first open_file that names the drive. Q stays unset, which gives the 68 at the
  // end.
  cr.environment["DOSDRIVE_C"] = dir.path();
  textrt::Runtime& rt = *cr.rt;
  rt.open_file("C:\\pcb\\main\\caller", 1, textrt::FileMode::Input);
  textrt::Text line;
  rt.read_line(1, line);
  EXPECT_EQ(line, "first");
  rt.open_file("C:\\PCB\\MAIN\\NEWLOG", 2, textrt::FileMode::Output);
  rt.close_all_files();
  EXPECT_TRUE(dir.exists("PCB/MAIN/NEWLOG"));
  EXPECT_EQ(error_of([&] { rt.open_file("Q:\\CALLER", 1, textrt::FileMode::Input); }), 68);
}

}  // namespace
}  // namespace textrt::testing
