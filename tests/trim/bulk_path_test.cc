// The bulk path for plain lines against the per-line path, over logs pieced
// together at random from plain and odd lines: every output byte the same.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/trim/trim_test_support.h"
#include "tests/trim/two_paths.h"

namespace kesti::testing {
namespace {

// Pieces lines of a callers log as of 12-21-93, when 11-20-93 lies exactly a
// month back.
class LogPiecer {
 public:
  explicit LogPiecer(uint32_t seed) : rng_(seed) {}

  std::string log() {
    odd_share_ = pick({0.0, 0.001, 0.02, 0.3});
    std::string bytes;
    const int before = count();
    for (int i = 0; i < before; ++i) bytes += older_line();
    const int decider = below(5);
    switch (decider) {
      case 0:
      case 1:
      case 2:
        bytes += record("11-20-93 (10:00) (1) RAY COOK (14400E) (G)");
        break;
      case 3:
        bytes += record("12-01-93 (10:00) (2) NEWER CALLER (2400)");
        break;
      default:
        break;  // no line decides: the log is read to its end
    }
    const int after = count();
    for (int i = 0; i < after; ++i) bytes += decider == 4 ? older_line() : any_line();
    if (below(10) == 0 && bytes.size() >= 2) bytes.resize(bytes.size() - 2);  // no last line end
    if (below(20) == 0) {  // an end mark as DOS writes it, or one with calls after it
      bytes += below(2) == 0 ? std::string(static_cast<std::size_t>(1 + below(3)), '\x1a')
                             : "\x1a" + record("12-21-93 (10:30) (1) AFTER A CTRL-Z");
    }
    return bytes;
  }

  // A file-size limit somewhere within the outputs, now and then.
  std::int64_t file_limit(std::size_t log_size) {
    return below(6) == 0 ? static_cast<std::int64_t>(1 + below(static_cast<int>(log_size) + 200))
                         : 0;
  }

 private:
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  double pick(std::initializer_list<double> values) {
    return values.begin()[below(static_cast<int>(values.size()))];
  }
  bool odd() { return std::uniform_real_distribution<double>(0, 1)(rng_) < odd_share_; }

  // Mostly a few hundred lines; now and then enough to cross the log's buffer.
  int count() { return below(25) == 0 ? 800 + below(1400) : below(200); }

  // A 64-byte record: 62 characters padded with blanks, then CR LF.
  static std::string record(std::string text) {
    text.resize(62, ' ');
    return text + "\r\n";
  }

  // Any line that decides nothing: older dates, events, short lines, odd ones.
  std::string older_line() {
    if (odd()) return odd_line();
    switch (below(12)) {
      case 0:
        return dated_line();
      case 1:
        return record("11-19-93 (23:10) (1) A CALLER Off Normally");
      case 2:
        return "\r\n";
      case 3:
        return std::string(static_cast<std::size_t>(below(8)), '-') + "\r\n";
      case 4:
        return "12-4\r\n";
      case 5:
        return "\tTab\x1b[0m \xb0\xb1\r\n";
      case 6:
        return record(std::string(62, '*'));
      default:
        return record("      Minutes Used: " + std::to_string(below(90)));
    }
  }

  std::string any_line() {
    if (below(50) == 0) return record("12-0" + std::to_string(below(10)) + "-93 (08:00) (1) NEWER");
    if (below(80) == 0) return record("11-20-93 (11:00) (3) ANOTHER");
    if (below(200) == 0) return "00-05-93 month zero: the month before\r\n";
    return older_line();
  }

  // An older date line. The date stays the same for a while, as in a real
  // log; a day below 10 is written "05", " 5" or "5 " (the same number), and
  // now and then the field is cut short: both leave bytes of the field before
  // it on row 5.
  std::string dated_line() {
    if (below(30) == 0) day_ = 5 + below(15);
    std::string day = std::to_string(day_);
    if (day.size() == 1) day = below(3) == 0 ? "0" + day : below(2) == 0 ? " " + day : day + " ";
    const std::string date = "11-" + day + "-93";
    if (below(40) == 0) return date.substr(0, static_cast<std::size_t>(6 + below(2))) + "\r\n";
    return record(date + " (09:00) (1) OLD CALLER (2400)");
  }

  std::string odd_line() {
    switch (below(12)) {
      case 0:
        return "      (D) FILE.ZIP\nCompleted\r\n";  // a lone LF
      case 1:
        return "      Bulletin Read: 3\rNEXT\r\n";  // a lone CR
      case 2:
        return std::string("      Message\0 Left: 12345\r\n", 27);  // a NUL
      case 3:
        return std::string("11-20\0-93 (10:00) dated once the NUL is gone\r\n", 46);
      case 4:
        return "line ends CR CR LF\r\r\n";
      case 5:
        return "\n\r\n";  // LF then CR LF
      case 6:
        return std::string(62, '\0') + "\r\n";  // a record of NULs
      case 7:
        return "ends in a bare CR\r";
      case 8:
        return "      Bulletin\x1a Read: 3\r\n";  // a stray Ctrl-Z
      case 9:
        return "\x1a\x1a" + record("11-20-93 (10:00) dated after two Ctrl-Z");
      case 10:
        return "Ctrl-Z between CR and LF\r\x1a\n";
      default:
        return below(20) == 0 ? std::string(33000, 'L') + "\r\n" : "\n";
    }
  }

  std::mt19937 rng_;
  double odd_share_ = 0;
  int day_ = 15;
};

using BulkPathTest = TrimTest;

TEST_F(BulkPathTest, BulkAndPerLinePathsLeaveTheSameBytes) {
  int trimmed = 0, stopped_by_full_disk = 0;
  for (uint32_t seed = 1; seed <= 2000; ++seed) {
    LogPiecer piecer(seed);
    const std::string log = piecer.log();
    const std::int64_t limit = piecer.file_limit(log.size());
    const TrimOutputs per_line = trim_outputs(folder(), log, false, limit, kDecember21);
    const TrimOutputs bulk = trim_outputs(folder(), log, true, limit, kDecember21);
    ASSERT_EQ(bulk.status, per_line.status) << "seed " << seed;
    ASSERT_EQ(bulk.screen, per_line.screen) << "seed " << seed;
    ASSERT_EQ(bulk.files, per_line.files) << "seed " << seed;
    trimmed += per_line.files.size() == 3;
    stopped_by_full_disk += per_line.screen.find("Error:  61 ") != std::string::npos;
  }
  // The pieces reach every part of the run: trims, and disks that fill up.
  EXPECT_GT(trimmed, 500);
  EXPECT_GT(stopped_by_full_disk, 50);
}

// A log whose part before the trim point spans several file buffers: the
// bulk path keeps the held lines back while they fit the archive-part file's
// buffer, so a disk that fills at any point of that part must stop both paths
// at the same pass, with the same screen and bytes.
TEST_F(BulkPathTest, APartOverSeveralBuffersFillsTheDiskAtTheSamePass) {
  auto record = [](std::string text) {
    text.resize(62, ' ');
    return text + "\r\n";
  };
  std::string log;
  for (int call = 0; call < 1500; ++call) {
    // The date changes now and then, and one stretch has no date line for
    // longer than the held lines' table.
    if (call % 700 == 350) {
      for (int i = 0; i < 600; ++i) log += record("      Minutes Used: " + std::to_string(i));
    }
    const std::string day = std::to_string(10 + call / 200);
    log += record("11-" + day + "-93 (09:00) (1) OLD CALLER (2400)");
    log += record("      => CONNECT 2400");
    if (call % 500 == 7) log += "      (D) FILE.ZIP\nCompleted\r\n";  // left to the per-line path
    log += record("      Minutes Used: 12");
    log += record(std::string(62, '*'));
  }
  const std::size_t part = log.size();
  log += record("11-20-93 (10:00) (1) RAY COOK (14400E) (G)");
  for (int i = 0; i < 400; ++i) log += record("      Minutes Used: 7");

  // Where a buffer of a power of two from 64 KiB would be written out, a
  // byte either side, and within records.
  std::vector<std::int64_t> limits = {1, 4000, 100003, 333333};
  for (std::int64_t at = 65536; at < static_cast<std::int64_t>(part); at += 65536) {
    for (std::int64_t d : {-1, 0, 1}) limits.push_back(at + d);
  }
  int stopped = 0;
  for (const std::int64_t limit : limits) {
    const TrimOutputs per_line = trim_outputs(folder(), log, false, limit, kDecember21);
    const TrimOutputs bulk = trim_outputs(folder(), log, true, limit, kDecember21);
    ASSERT_EQ(bulk.status, per_line.status) << "limit " << limit;
    ASSERT_EQ(bulk.screen, per_line.screen) << "limit " << limit;
    ASSERT_EQ(bulk.files, per_line.files) << "limit " << limit;
    stopped += per_line.status != 0;
  }
  EXPECT_EQ(stopped, static_cast<int>(limits.size()));  // every limit lies within the part
}

TEST_F(BulkPathTest, EveryFrameOfTheBulkPathIsOneThePerLinePathShows) {
  int with_bulk_frames = 0;
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    LogPiecer piecer(seed);
    const std::string log = piecer.log();
    const std::int64_t limit = piecer.file_limit(log.size());
    std::vector<uint64_t> per_line, bulk;
    trim_outputs(folder(), log, false, limit, kDecember21, &per_line);
    trim_outputs(folder(), log, true, limit, kDecember21, &bulk);
    ASSERT_TRUE(is_subsequence(bulk, per_line))
        << "seed " << seed << ": " << bulk.size() << " frames against " << per_line.size();
    ASSERT_EQ(bulk.back(), per_line.back()) << "seed " << seed;  // the final screen
    with_bulk_frames += bulk.size() > 3;
  }
  EXPECT_GT(with_bulk_frames, 60) << with_bulk_frames;
}

}  // namespace
}  // namespace kesti::testing
