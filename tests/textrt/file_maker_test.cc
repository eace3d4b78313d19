// Files made beside a user's: exclusively, never through a link, in place,
// and every step of it open to an injected failure.
#include "textrt/file_maker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime_test_support.h"
#include "tests/support/fault_host.h"

namespace textrt::testing {
namespace {

namespace fs = std::filesystem;
using test_support::FaultHost;
using test_support::FileStep;

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Sets the umask for a test and puts the old one back.
class Umask {
 public:
  explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
  ~Umask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

TEST(FileMakerTest, NewFileIsNeverMadeWhereAnyNameIs) {
  ScratchDir dir;
  dir.write("VICTIM", "the link's target\r\n");
  fs::create_symlink("VICTIM", dir / "LINK");
  fs::create_symlink("NOWHERE", dir / "DANGLING");
  fs::create_directory(dir / "FOLDER");
  const FileMaker maker;
  for (const char* name : {"VICTIM", "LINK", "DANGLING", "FOLDER"}) {
    int fd = -1;
    EXPECT_EQ(maker.create_new(dir / name, fd), EEXIST) << name;
  }
  EXPECT_EQ(dir.read("VICTIM"), "the link's target\r\n");
  EXPECT_FALSE(dir.exists("NOWHERE"));

  const Umask open_mask(0);
  int fd = -1;
  ASSERT_EQ(maker.create_new(dir / "NEW", fd), 0);
  EXPECT_EQ(mode_of(dir / "NEW"), 0600u);
  ::close(fd);
}

// A file put in place replaces a link at its name, never its target, and
// gets 0666 less the umask.
TEST(FileMakerTest, PutInPlaceReplacesALinkAndLeavesItsTarget) {
  ScratchDir dir;
  dir.write("VICTIM", "the link's target\r\n");
  fs::create_symlink("VICTIM", dir / "OUT.JSON");
  // Where the part file used to go: a link there is not followed either.
  fs::create_symlink("VICTIM", dir / "OUT.JSON.part");
  const Umask mask(027);
  EXPECT_EQ(FileMaker().put_in_place(dir / "OUT.JSON", "{}\n"), 0);
  EXPECT_EQ(dir.read("VICTIM"), "the link's target\r\n");
  EXPECT_FALSE(fs::is_symlink(dir / "OUT.JSON"));
  EXPECT_EQ(dir.read("OUT.JSON"), "{}\n");
  EXPECT_EQ(mode_of(dir / "OUT.JSON"), 0640u);
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"OUT.JSON", "OUT.JSON.part", "VICTIM"}));
}

// A failure at any step leaves the old file and no temporary; the hook sees
// each step once, with the file's final name.
TEST(FileMakerTest, FailureAtAnyStepLeavesTheOldFile) {
  ScratchDir dir;
  dir.write("OUT", "old\n");
  std::vector<FileStep> seen;
  FaultHost counting_host([&](FileStep step, const std::string& path) {
    EXPECT_EQ(path, dir / "OUT");
    seen.push_back(step);
    return 0;
  });
  const FileMaker counting(counting_host);
  ASSERT_EQ(counting.put_in_place(dir / "OUT", "new\n"), 0);
  ASSERT_EQ(seen, (std::vector<FileStep>{FileStep::Create, FileStep::Write, FileStep::Flush,
                                         FileStep::Rename}));
  for (const FileStep failing : seen) {
    dir.write("OUT", "old\n");
    FaultHost host([&](FileStep step, const std::string&) { return step == failing ? EIO : 0; });
    const FileMaker maker(host);
    EXPECT_EQ(maker.put_in_place(dir / "OUT", "new\n"), EIO);
    EXPECT_EQ(dir.read("OUT"), "old\n");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"OUT"});
  }
}

// The files of one set are all written before any is renamed: a failure
// while the last is written leaves every old one; a refused name stops the
// renames there.
TEST(FileMakerTest, PendingSetGoesInPlaceOnlyWhenWholeAndStopsAtAKeptFile) {
  ScratchDir dir;
  dir.write("A", "old a");
  dir.write("B", "old b");
  dir.write("C", "old c");
  {
    FaultHost host([&](FileStep step, const std::string& path) {
      return step == FileStep::Write && path == dir / "C" ? ENOSPC : 0;
    });
    const FileMaker maker(host);
    PendingFiles set(maker);
    EXPECT_EQ(set.add(dir / "A", "new a"), 0);
    EXPECT_EQ(set.add(dir / "B", "new b"), 0);
    EXPECT_EQ(set.add(dir / "C", "new c"), ENOSPC);
  }
  EXPECT_EQ(dir.read("A") + dir.read("B") + dir.read("C"), "old aold bold c");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"A", "B", "C"}));

  const FileMaker keeping(Host::posix(),
                          [&](const std::string& path) { return path == dir / "B"; });
  {
    PendingFiles set(keeping);
    for (const char* name : {"A", "B", "C"}) ASSERT_EQ(set.add(dir / name, "new"), 0);
    std::string failed;
    EXPECT_EQ(set.put_in_place(failed), kKeptFile);
    EXPECT_EQ(failed, dir / "B");
  }
  EXPECT_EQ(dir.read("A") + dir.read("B") + dir.read("C"), "newold bold c");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(file_failure("B", kKeptFile), "B: a file this run reads or writes, left as it is");
}

// A set is written out to the disk in one pass, after its last file is
// written and before its first is renamed; a flush that fails leaves every
// old file and no temporary.
TEST(FileMakerTest, PendingSetIsFlushedWholeBeforeAnyRename) {
  ScratchDir dir;
  const std::vector<std::string> names = {"A", "B", "C"};
  for (const std::string& name : names) dir.write(name, "old");
  std::vector<std::pair<FileStep, std::string>> seen;
  {
    FaultHost host([&](FileStep step, const std::string& path) {
      seen.emplace_back(step, fs::path(path).filename().string());
      return 0;
    });
    const FileMaker maker(host);
    PendingFiles set(maker);
    for (const std::string& name : names) ASSERT_EQ(set.add(dir / name, "new"), 0);
    std::string failed;
    ASSERT_EQ(set.put_in_place(failed), 0);
  }
  using Step = std::pair<FileStep, std::string>;
  EXPECT_EQ(seen, (std::vector<Step>{{FileStep::Create, "A"},
                                     {FileStep::Write, "A"},
                                     {FileStep::Create, "B"},
                                     {FileStep::Write, "B"},
                                     {FileStep::Create, "C"},
                                     {FileStep::Write, "C"},
                                     {FileStep::Flush, "A"},
                                     {FileStep::Flush, "B"},
                                     {FileStep::Flush, "C"},
                                     {FileStep::Rename, "A"},
                                     {FileStep::Rename, "B"},
                                     {FileStep::Rename, "C"}}));
  EXPECT_EQ(dir.read("A") + dir.read("B") + dir.read("C"), "newnewnew");

  for (const std::string& name : names) dir.write(name, "old");
  {
    FaultHost host([&](FileStep step, const std::string& path) {
      return step == FileStep::Flush && path == dir / "B" ? EIO : 0;
    });
    const FileMaker maker(host);
    PendingFiles set(maker);
    for (const std::string& name : names) ASSERT_EQ(set.add(dir / name, "new"), 0);
    std::string failed;
    EXPECT_EQ(set.put_in_place(failed), EIO);
    EXPECT_EQ(failed, dir / "B");
  }
  EXPECT_EQ(dir.read("A") + dir.read("B") + dir.read("C"), "oldoldold");
  EXPECT_EQ(names_in(dir.path()), names);
}

// The run time's maker refuses to replace a file the run opened, by its
// identity: a link or another name for it too.
TEST(FileMakerTest, RuntimeMakerKeepsTheRunsFiles) {
  ScratchDir dir;
  dir.write("LOG", "a call\r\n");
  fs::create_hard_link(dir / "LOG", dir / "SAME");
  fs::create_symlink("LOG", dir / "LINK");
  CapturedRuntime cr;
  Runtime& rt = *cr.rt;
  rt.open_file(dir / "LOG", 1, FileMode::Input);
  rt.open_file(dir / "BULLETIN", 2, FileMode::Output);
  rt.close_all_files();
  for (const char* name : {"LOG", "SAME", "LINK", "BULLETIN"}) {
    EXPECT_EQ(rt.file_maker().put_in_place(dir / name, "json"), kKeptFile) << name;
  }
  EXPECT_EQ(dir.read("LOG"), "a call\r\n");
  EXPECT_EQ(rt.file_maker().put_in_place(dir / "OTHER", "json"), 0);
}

// Output through a numbered file never follows a link at its name.
TEST(FileMakerTest, NumberedOutputRefusesALinkAtItsName) {
  ScratchDir dir;
  dir.write("VICTIM", "the link's target\r\n");
  fs::create_symlink("VICTIM", dir / "STATS");
  CapturedRuntime cr;
  EXPECT_EQ(error_of([&] { cr.rt->open_file(dir / "STATS", 2, FileMode::Output); }),
            kPathFileAccessError);
  EXPECT_EQ(dir.read("VICTIM"), "the link's target\r\n");
}

}  // namespace
}  // namespace textrt::testing
