/*
 * Checks how PKZIP's arguments become a request, without touching a file or an archive. Tables of
 * argument lists go through parse_command_line(), which fills a PkzipRequest and returns an empty
 * string, or returns the text of the problem. A last table checks entry_name_for(), which derives
 * an entry's name from a file's name.
 */
#include "pkzip/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pkzip/archive_update.h"

namespace pkzip::testing {
namespace {

using Args = std::vector<std::string>;

// Options end at the first argument that is not one, or at a "--". After the archive everything is
// a file, so a later "-m" or a second "--" is kept as a name.
TEST(CommandLine, TakesOptionsThenTheArchiveThenTheFiles) {
  const struct {
    Args arguments;
    bool move;
    const char* archive;
    Args files;
  } cases[] = {
      {{"-m", "C:\\BBS\\CALLER.ZIP", "1221-10.35"}, true, "C:\\BBS\\CALLER.ZIP", {"1221-10.35"}},
      {{"-M", "A.ZIP", "F", "G"}, true, "A.ZIP", {"F", "G"}},
      {{"A.ZIP", "F"}, false, "A.ZIP", {"F"}},
      {{"A.ZIP", "F", "-m"}, false, "A.ZIP", {"F", "-m"}},  // after the archive: a file
      // "--" ends the options: what follows is the archive, even with a "-".
      {{"-m", "--", "-X.ZIP", "1221-10.35"}, true, "-X.ZIP", {"1221-10.35"}},
      {{"--", "-m", "--help"}, false, "-m", {"--help"}},
      {{"-m", "--", "A.ZIP", "--", "-F"}, true, "A.ZIP", {"--", "-F"}},
      {{"--threads=3", "-m", "A.ZIP", "F"}, true, "A.ZIP", {"F"}},
  };
  for (const auto& c : cases) {
    // A new request for each case, so that a move flag or file list from the case before cannot
    // make this one pass.
    PkzipRequest request;
    EXPECT_EQ(parse_command_line(c.arguments, request), "") << c.arguments[0];
    EXPECT_EQ(request.move, c.move) << c.arguments[0];
    EXPECT_EQ(request.archive, c.archive);
    EXPECT_EQ(request.files, c.files);
  }
}

// A repeated option overrides the earlier one: 2 and then 5 gives 5. The accepted range is tested
// at both ends, 1 and 64.
TEST(CommandLine, ThreadsOptionSetsTheNumberOfThreads) {
  const struct {
    Args arguments;
    int threads;
  } cases[] = {
      {{"A.ZIP", "F"}, 0},  // one per processor
      {{"--threads=1", "A.ZIP", "F"}, 1},
      {{"-m", "--threads=64", "A.ZIP", "F"}, 64},
      {{"--threads=2", "--threads=5", "A.ZIP", "F"}, 5},
  };
  for (const auto& c : cases) {
    PkzipRequest request;
    EXPECT_EQ(parse_command_line(c.arguments, request), "") << c.arguments[0];
    EXPECT_EQ(request.threads, c.threads) << c.arguments[0];
  }
}

// The texts carry no "PKZIP: " in front, though the program's messages do. 0 and 65 lie just
// outside the range, and "2x" shows that the whole value must be a number. Without the "=",
// --threads is not recognised as an option at all.
TEST(CommandLine, NamesWhatIsWrong) {
  const struct {
    Args arguments;
    const char* problem;
  } cases[] = {
      {{"-x", "A.ZIP", "F"}, "unknown option -x"},
      {{"-m", "-r", "A.ZIP", "F"}, "unknown option -r"},
      {{"-", "A.ZIP", "F"}, "unknown option -"},
      {{}, "no archive named"},
      {{"-m"}, "no archive named"},
      {{"-m", "A.ZIP"}, "no file named to add to A.ZIP"},
      {{"-m", "--"}, "no archive named"},
      {{"--", "-X.ZIP"}, "no file named to add to -X.ZIP"},
      {{"--threads=0", "A.ZIP", "F"}, "--threads takes a number from 1 to 64"},
      {{"--threads=65", "A.ZIP", "F"}, "--threads takes a number from 1 to 64"},
      {{"--threads=", "A.ZIP", "F"}, "--threads takes a number from 1 to 64"},
      {{"--threads=2x", "A.ZIP", "F"}, "--threads takes a number from 1 to 64"},
      {{"--threads", "A.ZIP", "F"}, "unknown option --threads"},
  };
  for (const auto& c : cases) {
    PkzipRequest request;
    EXPECT_EQ(parse_command_line(c.arguments, request), c.problem);
  }
}

// Backslash, slash and the drive's colon all count as separators, so C:PART gives PART. Letter
// case is kept, and a name that ends in a separator gives an empty string.
TEST(EntryName, IsTheNameAfterTheLastSeparatorAsWritten) {
  const struct {
    const char* file;
    const char* entry;
  } cases[] = {
      {"1221-10.35", "1221-10.35"},
      {"C:\\BBS\\Part.Txt", "Part.Txt"},
      {"logs/old/part", "part"},
      {"C:PART", "PART"},
      {"SUB\\", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(entry_name_for(c.file), c.entry) << c.file;
}

}  // namespace
}  // namespace pkzip::testing
