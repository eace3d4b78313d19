// Numbered files: reading lines, writing, opening, closing and deleting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime_test_support.h"

namespace textrt::testing {
namespace {

using FileChannelTest = RuntimeTest;
using FileWriteTest = RuntimeTest;
using OpenTest = RuntimeTest;
using DeleteFilesTest = RuntimeTest;

using textrt::FileMode;
using textrt::Integer;
using textrt::line_end;
using textrt::Runtime;
using textrt::Single;
using textrt::Text;

using namespace std::string_literals;

// `name` becomes part of the test's name, so it must be unique within its table and hold only
// letters, digits and underscores. `lines` are the expected lines without their line ends.
struct ReadCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> lines;
};

// Both TEST_Ps of this suite run for the two tables instantiated below, ByteSequences and
// CtrlZRuns. The plain TESTs that share the name do not use this fixture.
class ReadLineTest : public ::testing::TestWithParam<ReadCase> {};

// Reads with the loop the programs use: test for the end, then read.
TEST_P(ReadLineTest, ReadsEachLineOnceThenRaises62) {
  const ReadCase& k = GetParam();
  ScratchDir dir;
  dir.write("LOG", k.bytes);
  CapturedRuntime cr;
  Runtime& rt = *cr.rt;
  rt.open_file(dir / "LOG", 1, FileMode::Input);
  std::vector<std::string> lines;
  Text line = "untouched";
  // The size bound lets the loop read one line more than expected and then stops it. With two
  // lines expected it ends at three, so an end that is never reported fails the comparison instead
  // of looping forever.
  while (!rt.at_end(1) && lines.size() <= k.lines.size()) {
    rt.read_line(1, line);
    lines.push_back(line);
  }
  EXPECT_EQ(lines, k.lines);
  // A read past the end must raise before it touches the caller's variable, hence a fresh value to
  // compare with.
  line = "kept";
  EXPECT_EQ(error_of([&] { rt.read_line(1, line); }), 62);
  EXPECT_EQ(line, "kept");
  EXPECT_TRUE(rt.at_end(1));
}

// The same bytes from a source that is no file (an archive entry), given
// three bytes at a time: the same lines.
TEST_P(ReadLineTest, FromAByteSourceTheSameLines) {
  const ReadCase& k = GetParam();
  CapturedRuntime cr;
  Runtime& rt = *cr.rt;
  std::size_t at = 0;
  rt.open_source(3, [&](unsigned char* p, std::size_t n) {
    // Hands out the least of the room offered, three bytes and what is left, so "A\r\nB" arrives
    // as three bytes, then one, then none. Returning 0 is how a source tells its end.
    const std::size_t give = std::min({n, std::size_t{3}, k.bytes.size() - at});
    std::memcpy(p, k.bytes.data() + at, give);
    at += give;
    return give;
  });
  std::vector<std::string> lines;
  Text line;
  while (!rt.at_end(3) && lines.size() <= k.lines.size()) {
    rt.read_line(3, line);
    lines.push_back(line);
  }
  EXPECT_EQ(lines, k.lines);
  EXPECT_EQ(error_of([&] { rt.read_line(3, line); }), 62);
  rt.close_file({3});
}

TEST(ByteSourceTest, ASourceThatFailsRaisesFromTheReadAndTheNumberIsTaken) {
  CapturedRuntime cr;
  Runtime& rt = *cr.rt;
  int calls = 0;
  rt.open_source(3, [&](unsigned char* p, std::size_t) -> std::size_t {
    // The first call delivers "A\r\nB", which is enough for line "A". "B" has no line end, so the
    // second read must ask the source again, and the 57 raised in there has to come out of
    // read_line unchanged.
    if (++calls > 1) textrt::raise_error(57);
    std::memcpy(p, "A\r\nB", 4);
    return 4;
  });
  // Number 3 is busy, so this open is refused with 55; the reads that follow still draw on the
  // first source.
  EXPECT_EQ(error_of([&] { rt.open_source(3, [](unsigned char*, std::size_t) { return 0; }); }),
            55);
  Text line;
  rt.read_line(3, line);
  EXPECT_EQ(line, "A");
  EXPECT_EQ(error_of([&] { rt.read_line(3, line); }), 57);
  rt.close_file({3});
  // 52 instead of 57 shows that the number was really closed, although its source had failed.
  EXPECT_EQ(error_of([&] { rt.read_line(3, line); }), 52);
}

// A CR ends a line, with or without an LF after it; an LF with no CR before it is data, and so is
// a CR straight after such an LF. Ctrl-Z and NUL are dropped, even between a CR and its LF. Only a
// run of Ctrl-Z up to the end counts as the end: in CtrlZThenNul the NUL still follows, so one
// more, empty line is read. "AB\x1a" and "CD" are separate literals because the hex escape would
// swallow the C and D, and the s suffix keeps text after a NUL.
INSTANTIATE_TEST_SUITE_P(
    ByteSequences, ReadLineTest,
    ::testing::Values(ReadCase{"CrLf", "A\r\nB", {"A", "B"}},
                      ReadCase{"LoneCr", "A\rB", {"A", "B"}},
                      ReadCase{"LoneLfStays", "A\nB\r\n", {"A\nB"}},
                      ReadCase{"EmptyLine", "A\r\n\r\n", {"A", ""}},
                      ReadCase{"CtrlZWithBytesAfterItIsDropped",
                               "AB\x1a"
                               "CD",
                               {"ABCD"}},
                      ReadCase{"CtrlZAfterCr", "A\r\x1a\r\n", {"A", ""}},
                      ReadCase{"CtrlZBetweenCrAndLf", "A\r\x1a\nB\r\n", {"A", "B"}},
                      ReadCase{"CtrlZBetweenLfAndCr", "A\n\x1a\rB\r\n", {"A\n\rB"}},
                      ReadCase{"CtrlZBeforeTheNextLine",
                               "A\r\n\x1a\x1a"
                               "B\r\n",
                               {"A", "B"}},
                      ReadCase{"CtrlZRunEndsData", "A\r\n\x1a\x1a\x1a", {"A"}},
                      ReadCase{"CtrlZRunAfterLastLine", "A\x1a\x1a", {"A"}},
                      ReadCase{"CtrlZThenNul", "A\r\n\x1a\0"s, {"A", ""}},
                      ReadCase{"OnlyCtrlZ", "\x1a", {}}, ReadCase{"Empty", "", {}},
                      ReadCase{"NulDropped", "A\0B\r\n\0\r\n"s, {"AB", ""}},
                      ReadCase{"CrAfterLfStays", "A\n\rB\r\n", {"A\n\rB"}},
                      ReadCase{"CrAfterRunOfLfStays", "A\n\n\rB\rC", {"A\n\n\rB", "C"}},
                      ReadCase{"LfOnlyFileIsOneLine", "A\nB\nC\n", {"A\nB\nC\n"}},
                      ReadCase{"CrCr", "A\r\rB", {"A", "", "B"}},
                      ReadCase{"HighBytesAndTabs", "\xb3\t\xfe\x80\r\n", {"\xb3\t\xfe\x80"}}),
    [](const auto& param_info) { return param_info.param.name; });

// The board appends while the log is open, also after the end mark DOS
// leaves: those calls are read.
TEST(ReadLineTest, ALogThatGrowsWhileOpenReadsOn) {
  for (const std::string end_mark : {"", "\x1a", "\x1a\x1a"}) {
    ScratchDir dir;
    dir.write("LOG", "one\r\n" + end_mark);
    CapturedRuntime cr;
    Runtime& rt = *cr.rt;
    rt.open_file(dir / "LOG", 1, FileMode::Input);
    Text line;
    rt.read_line(1, line);
    EXPECT_TRUE(rt.at_end(1));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes it,
    // so the bytes are in the file before at_end looks again. The end seen a moment ago must not
    // be remembered as final.
    std::ofstream(dir / "LOG", std::ios::binary | std::ios::app) << "two\r\n" + end_mark;
    EXPECT_FALSE(rt.at_end(1)) << end_mark.size();
    rt.read_line(1, line);
    EXPECT_EQ(line, "two");
    EXPECT_TRUE(rt.at_end(1));
    EXPECT_EQ(error_of([&] { rt.read_line(1, line); }), 62);
    EXPECT_EQ(line, "two");
  }
}

// Runs of Ctrl-Z longer than the read buffer, before a line and at the end,
// and one Ctrl-Z on each side of the buffer's end inside a line and between
// its CR and LF.
std::vector<ReadCase> ctrl_z_runs() {
  // More than three buffers of 65536 bytes (196608), so at least one whole buffer holds nothing
  // but Ctrl-Z and gives the reader no byte to keep.
  const std::string run(200000, '\x1a');
  // 65536 bytes are read at a time; the line after `head` starts at byte
  // 65532, so the two Ctrl-Z after its third byte lie on each side of that end.
  std::string head;
  // 655 lines of 98 + 2 bytes make 65500, and the line of 30 + 2 brings `head` to 65532. Three
  // more bytes fill 65532 to 65534, so the first Ctrl-Z is byte 65535, the last of the buffer, and
  // the second is 65536. Changing any length here moves the case off the boundary.
  std::vector<std::string> head_lines(655, std::string(98, 'y'));
  head_lines.push_back(std::string(30, 'h'));
  for (const std::string& l : head_lines) head += l + "\r\n";
  // Takes `lines` by value, so `head_lines` stays as it is for the second case that uses it.
  const auto with = [](std::vector<std::string> lines, std::vector<std::string> more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  return {
      {"RunBeforeALineAndAtTheEnd", "A\r\n" + run + "B\r\n" + run, {"A", "B"}},
      {"RunBeforeTheFirstLine", run + "B", {"B"}},
      {"OnlyARun", run, {}},
      {"InsideALineAtTheBufferEnd", head + "xyz\x1a\x1a" + "uvw\r\nEND\r\n",
       with(head_lines, {"xyzuvw", "END"})},
      {"BetweenCrAndLfAtTheBufferEnd", head + "xy\r\x1a\x1a" + "\nEND\r\n",
       with(head_lines, {"xy", "END"})},
  };
}

// The prefix must differ from ByteSequences, since the same suite is instantiated twice.
INSTANTIATE_TEST_SUITE_P(CtrlZRuns, ReadLineTest, ::testing::ValuesIn(ctrl_z_runs()),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(ReadLineTest, LinesUpTo32767BytesAndError5Beyond) {
  ScratchDir dir;
  std::string longest(32767, 'x');
  // Three lengths matter here: 300, the longest allowed 32767, and 32767 + 2 = 32769, which is too
  // long. Where reading would go on after the error is not tested.
  dir.write("LOG", std::string(300, 'p') + "\r\n" + longest + "\r\n" + longest + "yz\r\nnext\r\n");
  CapturedRuntime cr;
  Runtime& rt = *cr.rt;
  rt.open_file(dir / "LOG", 1, FileMode::Input);
  Text line;
  rt.read_line(1, line);
  EXPECT_EQ(line, std::string(300, 'p'));  // longer than one 255-byte piece
  rt.read_line(1, line);
  EXPECT_EQ(line, longest);
  EXPECT_EQ(error_of([&] { rt.read_line(1, line); }), 5);
  EXPECT_EQ(line, longest);  // unchanged by the failing read
}

TEST(ReadLineTest, LineEndSplitAcrossTheReadBuffer) {
  ScratchDir dir;
  std::string bytes;
  for (int i = 0; i < 655; ++i) bytes += std::string(98, 'y') + "\r\n";
  bytes += std::string(35, 'z') + "\r\n" + "END";  // this CR is byte 65535, its LF 65536
  dir.write("LOG", bytes);
  CapturedRuntime cr;
  Runtime& rt = *cr.rt;
  rt.open_file(dir / "LOG", 1, FileMode::Input);
  Text line;
  int count = 0;
  while (!rt.at_end(1)) {
    rt.read_line(1, line);
    ++count;
    if (count <= 655) {
      ASSERT_EQ(line, std::string(98, 'y'));
    } else if (count == 656) {
      EXPECT_EQ(line, std::string(35, 'z'));
    }
  }
  // 655 lines of y, the line of z and the unterminated "END". A reader that forgot the CR when
  // refilling its buffer would still count 657, but would take the LF as data and give "\nEND",
  // which the next check catches.
  EXPECT_EQ(count, 657);
  EXPECT_EQ(line, "END");
}

TEST_F(FileChannelTest, WrongModeOrNumberRaisesItsError) {
  ScratchDir dir;
  dir.write("IN", "data\r\n");
  rt.open_file(dir / "IN", 1, FileMode::Input);
  rt.open_file(dir / "OUT", 2, FileMode::Output);
  Text line;
  // Reading a line from an output file counts as reading past the end, 62, while asking for its
  // end is a bad file mode, 54. The two calls differ on purpose here, so they cannot share one
  // mode check.
  EXPECT_EQ(error_of([&] { rt.read_line(2, line); }), 62);
  EXPECT_EQ(error_of([&] { rt.at_end(2); }), 54);
  EXPECT_EQ(error_of([&] { rt.read_line(3, line); }), 52);
  EXPECT_EQ(error_of([&] { rt.at_end(3); }), 52);
  EXPECT_EQ(error_of([&] { rt.write_file(1, "x"); }), 54);
  EXPECT_EQ(error_of([&] { rt.write_file(3, "x"); }), 52);
  // 0 and 256 lie just outside the range 1 to 255 and give the same error as a number that is not
  // open.
  EXPECT_EQ(error_of([&] { rt.write_file(0, "x"); }), 52);
  EXPECT_EQ(error_of([&] { rt.write_file(256, "x"); }), 52);
  EXPECT_EQ(error_of([&] { rt.file_length(3); }), 52);
  rt.close_all_files();
  EXPECT_EQ(dir.read("IN"), "data\r\n");
  EXPECT_EQ(dir.read("OUT"), "");
}

TEST_F(FileWriteTest, ItemsGoBackToBackAndLinesEndWithCrLf) {
  ScratchDir dir;
  rt.open_file(dir / "OUT", 2, FileMode::Output);
  rt.write_file(2, "X");
  rt.write_file(2, "Y", line_end);
  rt.write_file(2, Single(3), "cps", line_end);
  // A number that is not negative gets a blank in place of its sign, and each number a blank after
  // it: "-5 ", " 0 " and " 12.5 " join to "-5  0  12.5 ".
  rt.write_file(2, Integer{-5}, Integer{0}, Single(12.5f), line_end);
  rt.write_file(2, std::string(100, 'w'), std::string(100, 'w'));  // no width limit
  rt.close_file({2});
  EXPECT_EQ(dir.read("OUT"), "XY\r\n 3 cps\r\n-5  0  12.5 \r\n" + std::string(200, 'w'));
  EXPECT_TRUE(cr.shown.empty());  // file statements never reach the console
}

TEST_F(FileWriteTest, LongOutputAndLengthCountPendingBytes) {
  ScratchDir dir;
  rt.open_file(dir / "BIG", 2, FileMode::Output);
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    // The dots vary from 0 to 96, so rows have many lengths and a buffer's end falls at different
    // places within them.
    std::string row = "row " + std::to_string(i) + std::string(i % 97, '.');
    rt.write_file(2, row, line_end);
    expected += row + "\r\n";
  }
  // Asked before the file is closed, so bytes still waiting in the buffer have to be counted;
  // writing then goes on after them.
  EXPECT_EQ(rt.file_length(2), static_cast<int32_t>(expected.size()));
  rt.write_file(2, "tail");
  rt.close_file({2});
  EXPECT_EQ(dir.read("BIG"), expected + "tail");

  rt.open_file(dir / "BIG", 1, FileMode::Input);
  EXPECT_EQ(rt.file_length(1), static_cast<int32_t>(expected.size() + 4));
}

TEST_F(FileWriteTest, OpeningForOutputEmptiesAnExistingFile) {
  ScratchDir dir;
  dir.write("OLD", "old contents\r\n");
  rt.open_file(dir / "OLD", 2, FileMode::Output);
  rt.close_file({2, 7, 200});  // numbers not open are ignored
  EXPECT_TRUE(dir.exists("OLD"));
  EXPECT_EQ(dir.read("OLD"), "");
  // A file this run has only written may be opened for output again, unlike one it has read, which
  // raises 75.
  rt.open_file(dir / "OLD", 2, FileMode::Output);  // the number is free again
}

TEST_F(FileWriteTest, CloseWithoutNumbersClosesEveryFile) {
  ScratchDir dir;
  dir.write("IN", "x\r\n");
  rt.open_file(dir / "IN", 1, FileMode::Input);
  rt.open_file(dir / "A", 2, FileMode::Output);
  rt.open_file(dir / "B", 255, FileMode::Output);
  rt.write_file(2, "a");
  rt.write_file(255, "b");
  // An empty list means every open file, not none; 255 is the highest number and must be included.
  rt.close_file({});
  EXPECT_EQ(dir.read("A"), "a");
  EXPECT_EQ(dir.read("B"), "b");
  for (double n : {1.0, 2.0, 255.0}) EXPECT_EQ(error_of([&] { rt.file_length(n); }), 52) << n;
}

TEST(FileWriteFullDiskTest, DiskFullRaises61WhenTheBufferGoesOut) {
  ScratchDir dir;
  CapturedRuntime cr(false, full_disk_options());
  Runtime& rt = *cr.rt;
  rt.open_file(dir / "OUT", 2, FileMode::Output);
  // Stands outside error_of, so a raise here would fail the test: the short text only goes into
  // the buffer, and the full disk shows when closing writes it out.
  rt.write_file(2, "does not fit", line_end);
  EXPECT_EQ(error_of([&] { rt.close_file({2}); }), 61);
  EXPECT_EQ(error_of([&] { rt.write_file(2, "x"); }), 52);  // closed all the same
}

struct OpenCase {
  std::string name;
  std::string path;  // relative to the scratch directory unless empty
  double number;
  FileMode mode;
  int error;
};

class OpenErrorTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenErrorTest, RaisesAndLeavesTheNumberFree) {
  const OpenCase& k = GetParam();
  ScratchDir dir;
  dir.write("HERE.TXT", "x");
  dir.write("SUB/INNER.TXT", "x");
  // A blocking open of a FIFO for reading waits until some process opens it for writing. The run
  // time must refuse it with 75 without waiting, or the test would hang.
  ASSERT_EQ(mkfifo((dir / "FIFO").c_str(), 0600), 0);
  CapturedRuntime cr;
  Runtime& rt = *cr.rt;
  // An empty path and an absolute one such as /dev/zero are passed on as they are; other names are
  // put under the scratch directory.
  std::string path = k.path.empty() ? "" : k.path.starts_with('/') ? k.path : dir / k.path;
  EXPECT_EQ(error_of([&] { rt.open_file(path, k.number, k.mode); }), k.error);
  // A failed open must not keep its number, so a good file is opened under it, and a raise here
  // fails the test. 0 and 256 are left out because no file can be opened under them.
  if (k.number >= 1 && k.number <= 255) {
    rt.open_file(dir / "HERE.TXT", k.number, FileMode::Input);
  }
}

// A missing last name gives 53, but a missing directory, or a file used as one, gives 76. 75 is
// for names that exist and are not ordinary files. An empty path gives 52, like a bad number, not
// 64.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenErrorTest,
    ::testing::Values(OpenCase{"Missing", "NOPE.TXT", 1, FileMode::Input, 53},
                      OpenCase{"MissingDirectory", "NODIR/HERE.TXT", 1, FileMode::Input, 76},
                      OpenCase{"MissingDirectoryOutput", "NODIR/NEW.TXT", 2, FileMode::Output, 76},
                      OpenCase{"FileAsDirectory", "HERE.TXT/X", 1, FileMode::Input, 76},
                      OpenCase{"BadName", "A<B", 1, FileMode::Input, 64},
                      OpenCase{"EmptyPath", "", 1, FileMode::Input, 52},
                      OpenCase{"NumberZero", "HERE.TXT", 0, FileMode::Input, 52},
                      OpenCase{"Number256", "HERE.TXT", 256, FileMode::Input, 52},
                      OpenCase{"DirectoryInput", "SUB", 1, FileMode::Input, 75},
                      OpenCase{"FifoInput", "FIFO", 1, FileMode::Input, 75},
                      OpenCase{"DeviceInput", "/dev/zero", 1, FileMode::Input, 75},
                      OpenCase{"DirectoryOutput", "SUB", 2, FileMode::Output, 75}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(OpenTest, NumberInUseRaises55) {
  ScratchDir dir;
  dir.write("A", "a");
  dir.write("B", "b");
  rt.open_file(dir / "A", 1, FileMode::Input);
  EXPECT_EQ(error_of([&] { rt.open_file(dir / "B", 1, FileMode::Input); }), 55);
  EXPECT_EQ(error_of([&] { rt.open_file(dir / "NEW", 1, FileMode::Output); }), 55);
  // The number has to be checked before the file is touched, or the refused open would leave an
  // empty NEW behind.
  EXPECT_FALSE(dir.exists("NEW"));
}

// A log open for reading must survive an output open of a name that reaches
// the same file, however it is spelled.
TEST_F(OpenTest, OutputOfAFileOpenUnderAnotherNumberRaises55) {
  ScratchDir dir;
  dir.write("CALLER.LOG", "line one\r\n");
  rt.open_file(dir / "CALLER.LOG", 1, FileMode::Input);
  // Names are matched in any case and "./" changes nothing, so all three reach the open log.
  // Comparing the spelled paths would miss two of them, and the output open would empty the log.
  for (std::string other : {"CALLER.LOG", "caller.log", "./Caller.Log"}) {
    EXPECT_EQ(error_of([&] { rt.open_file(dir / other, 2, FileMode::Output); }), 55) << other;
  }
  rt.open_file(dir / "CALLER.NEW", 2, FileMode::Output);
  // The rule also covers a file that this run itself created for output.
  EXPECT_EQ(error_of([&] { rt.open_file(dir / "caller.new", 4, FileMode::Output); }), 55);
  Text line;
  rt.read_line(1, line);
  EXPECT_EQ(line, "line one");
  rt.close_all_files();
  EXPECT_EQ(dir.read("CALLER.LOG"), "line one\r\n");
}

// A file the run has read (a configuration, a door list, a log) is never
// emptied by an output open, even after it was closed.
TEST_F(OpenTest, OutputOfAFileReadEarlierRaises75) {
  ScratchDir dir;
  dir.write("CALLER1", "09-06-93 (12:32) (3) RAY COOK (2400)\r\n");
  rt.open_file(dir / "CALLER1", 1, FileMode::Input);
  rt.close_file({1});
  // The file is no longer open, so the error is 75 and not 55. The other spelling checks that the
  // run remembers the file and not just the name it was given.
  EXPECT_EQ(error_of([&] { rt.open_file(dir / "caller1", 2, FileMode::Output); }), 75);
  rt.open_file(dir / "CALLER1", 1, FileMode::Input);  // reading it again is fine
  rt.close_all_files();
  EXPECT_EQ(dir.read("CALLER1"), "09-06-93 (12:32) (3) RAY COOK (2400)\r\n");
}

TEST_F(OpenTest, NewFileKeepsTheCaseAsWrittenAndExistingOneIsFoundInAnyCase) {
  ScratchDir dir;
  // Lower case on disk, upper case in the open below: the existing file is found. DOORS.ERR has no
  // match in any case, so it is created exactly as spelled.
  dir.write("doors.lst", "door\r\n");
  rt.open_file(dir / "DOORS.ERR", 6, FileMode::Output);
  rt.open_file(dir / "DOORS.LST", 1, FileMode::Input);
  Text line;
  rt.read_line(1, line);
  EXPECT_EQ(line, "door");
  rt.close_all_files();
  EXPECT_TRUE(dir.exists("DOORS.ERR"));
  EXPECT_FALSE(dir.exists("doors.err"));
}

TEST_F(DeleteFilesTest, WildcardsDeleteMatchingOrdinaryFilesOnly) {
  ScratchDir dir;
  for (const char* name : {"A.TMP", "b.tmp", "AB.TMP", "C.LOG", "NAME", "NAME.X", "KEEP"}) {
    dir.write(name, "x");
  }
  std::filesystem::create_directory(dir / "D.TMP");
  // "?" stands for exactly one character: A.TMP and b.tmp go, AB.TMP stays for the "*" pattern
  // that follows.
  rt.delete_files(dir / "?.TMP");
  EXPECT_FALSE(dir.exists("A.TMP"));
  EXPECT_FALSE(dir.exists("b.tmp"));
  EXPECT_TRUE(dir.exists("AB.TMP"));
  rt.delete_files(dir / "*.tmp");
  EXPECT_FALSE(dir.exists("AB.TMP"));
  EXPECT_TRUE(dir.exists("D.TMP"));  // a directory is not an ordinary file
  // "NAME.*" also takes NAME, which has no dot at all, as DOS wildcards do.
  rt.delete_files(dir / "NAME.*");
  EXPECT_FALSE(dir.exists("NAME"));
  EXPECT_FALSE(dir.exists("NAME.X"));
  rt.delete_files(dir / "c.log");
  EXPECT_FALSE(dir.exists("C.LOG"));
  EXPECT_TRUE(dir.exists("KEEP"));

  // D.TMP still matches the pattern, but it is a directory, so nothing is left to delete and the
  // call raises 53 as for a missing file.
  EXPECT_EQ(error_of([&] { rt.delete_files(dir / "*.TMP"); }), 53);
  EXPECT_EQ(error_of([&] { rt.delete_files(dir / "GONE"); }), 53);
  // Wildcards are accepted only in the last part of a path; in a directory's name they make a bad
  // file name, 64.
  EXPECT_EQ(error_of([&] { rt.delete_files(dir / "D*/X"); }), 64);
}

}  // namespace
}  // namespace textrt::testing
