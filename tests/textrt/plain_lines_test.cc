/*
 * Checks the scan that takes whole CR LF lines from the front of a buffer and stops at the first
 * one that is not plain. visit_plain_lines hands each line, without its line end, to a callback
 * and returns the bytes taken, line ends included. take_plain_lines returns such a byte count
 * together with a line count, up to a given maximum. A line is taken only when something follows
 * it, which is why the inputs carry an extra byte or an unfinished line at the end.
 */
#include "textrt/plain_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace textrt {
namespace {

using namespace std::string_literals;

struct PlainCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // the lines visited, in order
  // Also the offset where the untaken rest begins: "AB\r\nC\r\nDE" gives 4 + 3 = 7, the position
  // of D.
  std::size_t taken;
};

TEST(PlainLines, TakesWholeCrLfLinesThatReadingLeavesAsTheyStand) {
  const std::string longest(kMaxTextLength, 'x');
  const PlainCase cases[] = {
      {"two lines and a cut one", "AB\r\nC\r\nDE", {"AB", "C"}, 7},
      {"the last line has nothing after it", "AB\r\n", {}, 0},
      {"Ctrl-Z after a line ends the data",
       "AB\r\n\x1a"
       "CD\r\nE",
       {},
       0},
      {"empty lines", "\r\n\r\nX", {"", ""}, 4},
      {"tab, escape and bytes above 127 are ordinary", "\tA\x1b\xb0\r\nX", {"\tA\x1b\xb0"}, 6},
      {"a lone LF", "AB\r\nC\nD\r\nX", {"AB"}, 4},
      {"a lone CR", "AB\r\nC\rD\r\nX", {"AB"}, 4},
      {"CR CR LF", "AB\r\r\nX", {}, 0},
      {"a NUL", "AB\r\nC\0D\r\nX"s, {"AB"}, 4},
      {"Ctrl-Z inside a line", "AB\r\nC\x1a\r\nX", {"AB"}, 4},
      {"CR at the very end", "AB\r", {}, 0},
      {"the longest line", longest + "\r\nX", {longest}, kMaxTextLength + 2},
      {"a line over the limit", "x" + longest + "\r\nX", {}, 0},
  };
  for (const PlainCase& c : cases) {
    std::vector<std::string> seen;
    const std::size_t taken = visit_plain_lines(c.bytes, [&](std::string_view line) {
      seen.emplace_back(line);
      return true;
    });
    EXPECT_EQ(seen, c.lines) << c.name;
    EXPECT_EQ(taken, c.taken) << c.name;
  }
}

TEST(PlainLines, FindsLineEndsAcrossTheSixtyFourByteBlocks) {
  // Lines of 61 to 70 bytes put the CR LF pairs astride block boundaries.
  std::string bytes;
  std::vector<std::string> lines;
  // Ten lines with their CR LF take 63 + 64 + ... + 72 = 675 bytes, 35 past a multiple of 64, so
  // the next ten meet the blocks at other offsets.
  for (int i = 0; i < 200; ++i) {
    lines.push_back(
        std::string(static_cast<std::size_t>(61 + i % 10), static_cast<char>('a' + i % 26)));
    bytes += lines.back() + "\r\n";
  }
  bytes += "\n";  // the byte after the last line: a lone LF, taken by nothing
  std::vector<std::string> seen;
  const std::size_t taken = visit_plain_lines(bytes, [&](std::string_view line) {
    seen.emplace_back(line);
    return true;
  });
  EXPECT_EQ(seen, lines);
  EXPECT_EQ(taken, bytes.size() - 1);
}

TEST(PlainLines, StopsAfterTheLineTheVisitorRefuses) {
  int visited = 0;
  // The refused line still counts as taken: the callback returns true for A and false for B, and
  // both lines make 6 bytes.
  const std::size_t taken =
      visit_plain_lines("A\r\nB\r\nC\r\nD", [&](std::string_view) { return ++visited < 2; });
  EXPECT_EQ(visited, 2);
  EXPECT_EQ(taken, 6u);
}

TEST(PlainLines, TakeCountsAtMostTheLinesAskedFor) {
  const struct {
    std::size_t max_lines;
    // Bytes, then lines. Each line takes 3 bytes, and a maximum of 10 still gives {9, 3} because D
    // has no line end.
    PlainTake take;
  } cases[] = {{0, {0, 0}}, {1, {3, 1}}, {2, {6, 2}}, {3, {9, 3}}, {10, {9, 3}}};
  for (const auto& c : cases) {
    const PlainTake take = take_plain_lines("A\r\nB\r\nC\r\nD", c.max_lines);
    EXPECT_EQ(take.bytes, c.take.bytes) << c.max_lines;
    EXPECT_EQ(take.lines, c.take.lines) << c.max_lines;
  }
}

}  // namespace
}  // namespace textrt
