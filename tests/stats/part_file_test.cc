// The streamed output file: its bytes whole after the commit, the room taken
// on the disk ahead of the writes given back, whether the file system takes
// it, cannot, or runs out of room half way, and the writing out to the disk
// started behind the writes.
#include "outputs/part_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/support/fault_host.h"
#include "tests/support/scratch_folder.h"

namespace norvane::testing {
namespace {

// Counts the reservations and, from the `refused_from`th on, answers them as
// a case says: refused with nothing taken, or refused after taking the room
// (as a file system that ran out of room part of the way).
class ReserveHost : public textrt::HostWrapper {
 public:
  enum class Answer { Refuse, TakeAndRefuse };
  ReserveHost(Answer answer, int refused_from)
      : HostWrapper(textrt::Host::posix()), answer_(answer), refused_from_(refused_from) {}
  int reserve(int fd, off_t offset, off_t length) override {
    ++reservations;
    if (reservations >= refused_from_ && answer_ == Answer::Refuse) return EOPNOTSUPP;
    const int error = HostWrapper::reserve(fd, offset, length);
    return error == 0 && reservations >= refused_from_ ? ENOSPC : error;
  }
  int reservations = 0;

 private:
  Answer answer_;
  int refused_from_;
};

struct ReserveCase {
  const char* name;
  ReserveHost::Answer answer;
  int refused_from;
  int reservations;  // made in all: none after a refusal
};

class PartFileReserveTest : public ::testing::TestWithParam<ReserveCase> {};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_P(PartFileReserveTest, FileIsWholeAndHoldsNoRoomBeyondItsBytes) {
  const ReserveCase& c = GetParam();
  test_support::ScratchFolder dir("part-file");
  ReserveHost host(c.answer, c.refused_from);
  const textrt::FileMaker files(host);
  const std::string path = (dir.path() / "CALLS.JSONL").string();

  // Lines of varied length, 9 MiB and a little: past a write block and the
  // reservations of 1, 1, 2, 4 and 8 MiB that grow with the file, so that
  // the last ends 7 MiB beyond it. Some go through room() and used().
  std::string expected;
  PartFile part;
  ASSERT_EQ(part.open(path, files), "");
  for (int i = 0; expected.size() < (std::size_t{9} << 20) + 12345; ++i) {
    const std::string line = std::string(static_cast<std::size_t>(i % 300), "abcdefgh"[i % 8]) +
                             std::to_string(i) + "\n";
    expected += line;
    if (i % 2 == 0) {
      part.write(line);
    } else {
      line.copy(part.room(line.size() + 100), line.size());
      part.used(line.size());
    }
  }
  ASSERT_EQ(part.commit(), "");

  EXPECT_EQ(read_file(path), expected);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(static_cast<std::size_t>(st.st_size), expected.size());
  // The blocks the bytes need and at most one file system block beside them.
  EXPECT_LE(static_cast<std::int64_t>(st.st_blocks) * 512,
            static_cast<std::int64_t>(expected.size()) + 2 * st.st_blksize);
  EXPECT_EQ(host.reservations, c.reservations);
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(e.path().filename(), "CALLS.JSONL");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PartFileReserveTest,
    ::testing::Values(ReserveCase{"taken", ReserveHost::Answer::Refuse, 99, 5},
                      ReserveCase{"not_possible", ReserveHost::Answer::Refuse, 1, 1},
                      ReserveCase{"out_of_room_at_once", ReserveHost::Answer::TakeAndRefuse, 1, 1},
                      ReserveCase{"out_of_room_late", ReserveHost::Answer::TakeAndRefuse, 5, 5}),
    case_names::by_name);

// Records where writing out is started, against the bytes written by then;
// refuses every start when asked to (a start that fails costs nothing but
// the wait it would have saved).
class WriteOutHost : public textrt::HostWrapper {
 public:
  explicit WriteOutHost(int answer) : HostWrapper(textrt::Host::posix()), answer_(answer) {}
  int write(int fd, std::string_view bytes, std::size_t& written) override {
    const int error = HostWrapper::write(fd, bytes, written);
    total += static_cast<off_t>(written);
    return error;
  }
  int start_writing_out(int fd, off_t offset, off_t length) override {
    starts.push_back({offset, length, total});
    return answer_ != 0 ? answer_ : HostWrapper::start_writing_out(fd, offset, length);
  }
  struct Start {
    off_t offset, length, written;
  };
  std::vector<Start> starts;
  off_t total = 0;

 private:
  int answer_;
};

TEST(PartFileWriteOutTest, WritingOutStartsBehindTheWritesInStepsAndTheFileIsWhole) {
  for (const int answer : {0, EIO}) {
    SCOPED_TRACE(answer);
    test_support::ScratchFolder dir("part-file");
    WriteOutHost host(answer);
    const textrt::FileMaker files(host);
    const std::string path = (dir.path() / "CALLS.JSONL").string();
    PartFile part;
    ASSERT_EQ(part.open(path, files), "");
    // 70 MiB and a little in lines of 1000 bytes: two steps of 32 MiB.
    std::string line(999, 'x');
    line += '\n';
    const std::size_t lines = (std::size_t{70} << 20) / line.size() + 1;
    for (std::size_t i = 0; i < lines; ++i) {
      line[i % 999] = static_cast<char>('a' + i % 26);
      part.write(line);
      line[i % 999] = 'x';
    }
    ASSERT_EQ(part.commit(), "");
    ASSERT_EQ(host.starts.size(), 2u);
    off_t next = 0;
    for (const WriteOutHost::Start& s : host.starts) {
      EXPECT_EQ(s.offset, next);  // each where the one before ended
      EXPECT_GE(s.length, off_t{32} << 20);
      EXPECT_LE(s.offset + s.length, s.written);  // never beyond the bytes written
      next = s.offset + s.length;
    }
    const std::string bytes = read_file(path);
    ASSERT_EQ(bytes.size(), lines * line.size());
    for (std::size_t i = 0; i < lines; i += 997) {
      std::string expected = line;
      expected[i % 999] = static_cast<char>('a' + i % 26);
      ASSERT_EQ(bytes.compare(i * line.size(), line.size(), expected), 0) << "line " << i;
    }
  }
}

}  // namespace
}  // namespace norvane::testing
