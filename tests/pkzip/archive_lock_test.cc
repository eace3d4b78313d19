/*
 * Checks that work on an archive is serialized by a lock on the folder that holds it. A helper
 * takes that lock through its own descriptor and plays the other program. One test times the lock
 * class directly; the other runs the whole archiver on a second thread, changes the archive while
 * it waits, then releases the folder and inspects the result.
 */
#include "pkzip/archive_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "pkzip/pkzip_program.h"
#include "tests/pkzip/zip_test_support.h"
#include "tests/support/scratch_folder.h"

namespace pkzip::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The lock another PKZIP would hold on a folder.
class HeldFolder {
 public:
  explicit HeldFolder(const fs::path& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // flock locks belong to the open file description, so this one conflicts with a lock taken
    // elsewhere in the same process. LOCK_NB makes a busy folder leave held_ false instead of
    // blocking.
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~HeldFolder() { release(); }
  // Tells whether the constructor got the lock; it stays true after release().
  bool held() const { return held_; }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    // Closing the descriptor drops the lock; -1 keeps the destructor from closing it twice.
    fd_ = -1;
  }

 private:
  int fd_;
  bool held_ = false;
};

class ArchiveLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace("pkzip-lock-test");
    folder_host_.emplace(folder().string());
  }
  void TearDown() override { scratch_.reset(); }
  const fs::path& folder() const { return scratch_->path(); }
  fs::path in_folder(const fs::path& name) const { return folder() / name; }

  std::optional<test_support::ScratchFolder> scratch_;
  // PKZIP's host, working in the folder.
  std::optional<textrt::PosixHost> folder_host_;
};

TEST_F(ArchiveLockTest, SecondLockOnAFolderWaitsForTheBound) {
  HeldFolder other(folder());
  ASSERT_TRUE(other.held());
  FolderLock lock;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(lock.acquire((folder() / "CALLER.ZIP").string(), 200ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
  other.release();
  FolderLock again;
  EXPECT_TRUE(again.acquire((folder() / "CALLER.ZIP").string(), 200ms));
  // A name without a folder is in the host's working folder.
  FolderLock relative(*folder_host_);
  // `again` still holds the folder, so a refusal shows that the bare name led to the same folder.
  EXPECT_FALSE(relative.acquire("CALLER.ZIP", 0ms));
}

// A PKZIP that finds another at work on the folder's archives waits for it
// and then adds its file to the archive the other left.
TEST_F(ArchiveLockTest, PkzipWaitsForAnotherOnTheSameFolder) {
  std::ofstream(in_folder("1221-10.35"), std::ios::binary) << "the cut part\r\n";
  HeldFolder other(folder());
  ASSERT_TRUE(other.held());
  std::FILE* quiet = std::tmpfile();
  // Needs its own thread, because the call does not return until the folder is released below.
  auto pkzip = std::async(std::launch::async, [&] {
    return run_pkzip(
        {"-m", "CALLER.ZIP", "1221-10.35"}, [](const char*) { return nullptr; }, quiet, quiet,
        *folder_host_);
  });
  EXPECT_EQ(pkzip.wait_for(300ms), std::future_status::timeout);
  EXPECT_FALSE(fs::exists(in_folder("CALLER.ZIP")));
  EXPECT_TRUE(fs::exists(in_folder("1221-10.35")));
  // Written while the lock is still held: the waiting run must read the archive after it gets the
  // lock, or this entry would be lost.
  make_zip(in_folder("CALLER.ZIP"), {{"1120-09.00", "the month the other added\r\n"}});
  other.release();
  // get() waits for the run to end, so the stream can be closed and the files examined.
  EXPECT_EQ(pkzip.get(), 0);
  std::fclose(quiet);
  const std::vector<ZipEntry> entries = read_zip(in_folder("CALLER.ZIP"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "1120-09.00");
  EXPECT_EQ(entries[1].name, "1221-10.35");
  EXPECT_EQ(entries[1].data, "the cut part\r\n");
  // -m moves the file: the source goes once it is archived.
  EXPECT_FALSE(fs::exists(in_folder("1221-10.35")));
}

}  // namespace
}  // namespace pkzip::testing
