// The call reader on a thread beside the scan: the same calls, bulletins,
// reports and screens as when the scan's own thread reads them, also when
// the run stops inside a log.
#include "stats/call_feed.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scan_board.h"
#include "stats/call_lines.h"
#include "tests/support/frame_recorder.h"
#include "tools/gen-callers/call_generator.h"

namespace norvane::testing {
namespace {

// The JSON of every call `lines` make, read through `feed_it` or directly.
std::string calls_of(const std::vector<std::string>& lines, bool feed_it) {
  std::string out;
  CallReader reader([&](const CallRecord& call) { append_call_json(call, out); },
                    CallReader::kScanBatch);
  reader.start_log(2);
  if (feed_it) {
    CallFeed feed(reader);
    for (const std::string& line : lines) feed.add(line);
    feed.drain();
  } else {
    for (const std::string& line : lines) reader.read_line(line);
  }
  reader.end_log();
  return out;
}

// Batches end on a full count of lines, on full bytes, and a line longer
// than a batch takes one of its own; empty lines take no bytes.
TEST(CallFeedTest, HandsOverEveryLineInOrderAcrossBatches) {
  std::vector<std::string> lines;
  for (int i = 0; i < 5000; ++i) {
    const std::string name = "CALLER " + std::to_string(i % 37);
    lines.push_back("12-21-93 (10:" + std::to_string(10 + i % 50) + ") (2) " + name +
                    " (2400) (G) TOWN " + std::to_string(i));
    if (i % 3 == 0) lines.push_back("");
    if (i % 7 == 0) lines.push_back("      Message Left: " + std::to_string(i));
    if (i == 1234) lines.push_back("      Opened Door (" + std::string(300000, 'D') + ")");
    if (i % 5 == 0) lines.push_back("12-21-93 (11:00) (2) " + name + " Off Normally");
  }
  const std::string direct = calls_of(lines, false);
  EXPECT_NE(direct.find(std::string(300000, 'D')), std::string::npos);
  EXPECT_EQ(calls_of(lines, true), direct);
}

// A generated three-node board with every list, the calls and the JSON; a
// run of it gives the same bytes in every file, the same screens and the
// same status with the reader on the scan's thread and on its own.
class CallThreadBoardTest : public BoardTest {
 protected:
  void write_board(bool stopped) {
    for (int node = 1; node <= 3; ++node) {
      gencallers::GeneratorOptions o;
      o.node = node;
      o.seed = static_cast<uint64_t>(node) * 7919;
      o.last_day = {1993, 12, 21};
      o.days = 40;
      o.target_bytes = 120000;
      gencallers::CallGenerator generator(o);
      std::string log;
      if (stopped && node == 1) {
        // The calls' speed (12345) is none the scan counts, so each
        // "Minutes Used" line then fails twice, a division by no calls: the
        // 20th stops the run, inside a batch of the feed.
        for (int i = 0; i < 1500; ++i) {
          const std::string n = std::to_string(i);
          log += "01-02-94 (09:00) (1) AL" + n + " (12345) TOWN\r\n      Message Left: " + n +
                 "\r\n01-02-94 (09:10) (1) AL" + n + " Off Normally\r\n";
        }
        for (int i = 0; i < 21; ++i) log += "      Minutes Used: 5\r\n";
      }
      while (generator.next_call(log)) {
      }
      write("NODE" + std::to_string(node) + ".LOG", log);
    }
    write_lines("CFG.TXT", config_lines("NODE1.LOG", "NODE2.LOG", "NODE3.LOG"));
    write_lines("DOORS.LST", {"LORD,Legend", "TW2002,Trade Wars"});
    write("LISTS.CFG",
          "TOP_CALLERS_PLAIN = TC.TXT\nTOP_CALLERS_ANSI = TC.ANS\n"
          "TOP_MINUTES_PLAIN = TM.TXT\nTOP_MINUTES_ANSI = TM.ANS\nTOP_MINUTES_PERIOD = WEEK\n"
          "TOP_DOWNLOADERS_PLAIN = TD.TXT\nTOP_DOWNLOADERS_ANSI = TD.ANS\n"
          "TOP_UPLOADERS_PLAIN = TU.TXT\nTOP_UPLOADERS_ANSI = TU.ANS\n"
          "TOP_DOORS_PLAIN = TDP.TXT\nTOP_DOORS_ANSI = TDP.ANS\nTOP_DOORS_PERIOD = MONTH\n"
          "LAST_CALLERS_PLAIN = LC.TXT\nLAST_CALLERS_ANSI = LC.ANS\n");
  }

  struct Outcome {
    int status = -1;
    std::map<std::string, std::string> files;
    std::vector<uint64_t> frames;
    std::string messages;
  };

  Outcome run_with(CallThread thread) {
    Outcome out;
    presenter_ = [&] { return std::make_unique<test_support::FrameRecorder>(out.frames); };
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* messages = open_memstream(&bytes, &size);
    out.status = run_command_line(options({"--calls", "CALLS.JSONL", "--lists", "LISTS.CFG",
                                           "--json", "RUN.JSON", "CFG.TXT"}),
                                  messages, thread);
    std::fclose(messages);
    out.messages.assign(bytes, size);
    std::free(bytes);
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      out.files[name] = read(name);
    }
    for (const char* made : {"CALLS.JSONL", "RUN.JSON", "DOORS.ERR"}) std::filesystem::remove(made);
    return out;
  }

  void expect_same_runs(int status) {
    const Outcome in_scan = run_with(CallThread::kOff);
    const Outcome beside = run_with(CallThread::kOn);
    EXPECT_EQ(in_scan.status, status);
    EXPECT_EQ(beside.status, in_scan.status);
    EXPECT_EQ(beside.messages, in_scan.messages);
    EXPECT_EQ(beside.frames, in_scan.frames);
    ASSERT_EQ(beside.files.size(), in_scan.files.size());
    for (const auto& [name, bytes] : in_scan.files) {
      const auto it = beside.files.find(name);
      ASSERT_NE(it, beside.files.end()) << name;
      EXPECT_TRUE(it->second == bytes) << name;
    }
  }
};

TEST_F(CallThreadBoardTest, WholeRunIsTheSameOnEitherThread) {
  write_board(false);
  expect_same_runs(0);
  const Outcome run = run_with(CallThread::kOn);
  EXPECT_GT(run.files.at("CALLS.JSONL").size(), 100000u);
}

// Stopped at its 40th error inside node 1's log, the run writes the calls
// read up to there, on either thread.
TEST_F(CallThreadBoardTest, RunStoppedInsideALogIsTheSameOnEitherThread) {
  write_board(true);
  expect_same_runs(1);
  const Outcome run = run_with(CallThread::kOn);
  EXPECT_NE(run.files.at("CALLS.JSONL").find("\"name\":\"AL1499\""), std::string::npos);
  EXPECT_EQ(run.files.at("CALLS.JSONL").find("\"node\":2"), std::string::npos);
}

}  // namespace
}  // namespace norvane::testing
