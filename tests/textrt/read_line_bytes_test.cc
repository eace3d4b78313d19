// Reading lines whose CR, LF, NUL, Ctrl-Z or another control byte stands
// anywhere: near the start, inside or after the first sixteen bytes, and
// across the end of the read buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime_test_support.h"

namespace textrt::testing {
namespace {

using textrt::FileMode;
using textrt::Runtime;
using textrt::Text;

using namespace std::string_literals;

std::vector<std::string> read_all(const std::string& bytes) {
  ScratchDir dir;
  dir.write("LOG", bytes);
  CapturedRuntime cr;
  Runtime& rt = *cr.rt;
  rt.open_file(dir / "LOG", 1, FileMode::Input);
  std::vector<std::string> lines;
  Text line;
  while (!rt.at_end(1)) {
    rt.read_line(1, line);
    lines.push_back(line);
  }
  return lines;
}

TEST(ReadLineBytesTest, EverySpecialByteAtEveryPlaceOfTheFirstFortyBytes) {
  for (std::size_t k = 0; k <= 40; ++k) {
    const std::string before(k, 'x');
    const std::string after(20, 'y');
    EXPECT_EQ(read_all("HEAD\r\n" + before + "\0"s + after + "\r\nEND\r\n"),
              (std::vector<std::string>{"HEAD", before + after, "END"}))
        << "NUL at " << k;
    EXPECT_EQ(read_all("HEAD\r\n" + before + "\n" + after + "\r\nEND\r\n"),
              (std::vector<std::string>{"HEAD", before + "\n" + after, "END"}))
        << "LF at " << k;
    EXPECT_EQ(read_all("HEAD\r\n" + before + "\r" + after + "\r\nEND\r\n"),
              (std::vector<std::string>{"HEAD", before, after, "END"}))
        << "lone CR at " << k;
    EXPECT_EQ(read_all("HEAD\r\n" + before + "\n\r" + after + "\r\nEND\r\n"),
              (std::vector<std::string>{"HEAD", before + "\n\r" + after, "END"}))
        << "CR after LF at " << k;
    EXPECT_EQ(read_all("HEAD\r\n" + before + "\t\x01\x19\x1b" + after + "\r\nEND\r\n"),
              (std::vector<std::string>{"HEAD", before + "\t\x01\x19\x1b" + after, "END"}))
        << "other control bytes at " << k;
    EXPECT_EQ(read_all("HEAD\r\n" + before + "\x1a" + after + "\r\nEND\r\n"),
              (std::vector<std::string>{"HEAD", before + after, "END"}))
        << "Ctrl-Z at " << k;
    EXPECT_EQ(read_all("HEAD\r\n" + before + "\r\x1a\n" + after + "\r\nEND\r\n"),
              (std::vector<std::string>{"HEAD", before, after, "END"}))
        << "Ctrl-Z between CR and LF at " << k;
  }
}

TEST(ReadLineBytesTest, LinesRunningOverTheEndOfTheReadBuffer) {
  // 65536 bytes are read at a time: the third line crosses that end, and a
  // NUL and a lone LF lie right at it in the second case.
  const std::string a(30000, 'a'), b(30000, 'b'), c(30000, 'c');
  EXPECT_EQ(read_all(a + "\r\n" + b + "\r\n" + c + "\r\nEND"),
            (std::vector<std::string>{a, b, c, "END"}));
  const std::string d(65536 - 30002 - 30002 - 1, 'd'), e(20000, 'e');
  EXPECT_EQ(read_all(a + "\r\n" + b + "\r\n" + d + "\0\n"s + e + "\r\n"),
            (std::vector<std::string>{a, b, d + "\n" + e}));
}

}  // namespace
}  // namespace textrt::testing
