#include "textrt/host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace textrt {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A host with a working folder takes every name that does not start with
// "/" in that folder, gives back the names it makes as they were asked for,
// and starts programs there; the process's own current folder stays.
TEST(PosixHostTest, NamesAreTakenInTheWorkingFolder) {
  test_support::ScratchFolder scratch("host-test");
  const fs::path dir = scratch.path();
  const fs::path before = fs::current_path();
  PosixHost host(dir.string());

  int fd = -1;
  std::size_t written = 0;
  ASSERT_EQ(host.open("A", O_WRONLY | O_CREAT | O_EXCL, 0644, fd), 0);
  EXPECT_EQ(host.write(fd, "xy", written), 0);
  EXPECT_EQ(host.close(fd), 0);
  EXPECT_EQ(read_file(dir / "A"), "xy");
  struct stat st {};
  ASSERT_EQ(host.stat("A", st, true), 0);
  EXPECT_EQ(st.st_size, 2);

  std::string temporary = "B.XXXXXX.part";
  ASSERT_EQ(host.create_temporary(temporary, 5, fd), 0);
  EXPECT_TRUE(temporary.starts_with("B.") && temporary.ends_with(".part")) << temporary;
  EXPECT_EQ(temporary.size(), 13u);
  EXPECT_EQ(host.close(fd), 0);
  EXPECT_TRUE(fs::is_regular_file(dir / temporary));
  EXPECT_EQ(host.rename(temporary, "B"), 0);
  EXPECT_TRUE(fs::is_regular_file(dir / "B"));

  EXPECT_EQ(host.make_folder("SUB", 0700), 0);
  EXPECT_EQ(host.make_folder("SUB", 0700), EEXIST);
  std::string folder = "SUB/T.XXXXXX";
  ASSERT_EQ(host.create_temporary_folder(folder), 0);
  EXPECT_TRUE(folder.starts_with("SUB/T.")) << folder;
  EXPECT_TRUE(fs::is_directory(dir / folder));
  EXPECT_EQ(host.remove_folder(folder), 0);

  std::vector<std::string> names;
  ASSERT_EQ(host.list_folder(".", names), 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "SUB"}));
  EXPECT_EQ(host.unlink("A"), 0);
  EXPECT_FALSE(fs::exists(dir / "A"));
  EXPECT_EQ(host.full_name("SUB/../B"), (dir / "B").string());

  // A name from the root is taken as it is.
  const fs::path elsewhere = test_support::ScratchFolder::make_folder("host-test-root");
  ASSERT_EQ(host.open((elsewhere / "C").string(), O_WRONLY | O_CREAT | O_EXCL, 0644, fd), 0);
  EXPECT_EQ(host.close(fd), 0);
  EXPECT_TRUE(fs::is_regular_file(elsewhere / "C"));
  fs::remove_all(elsewhere);

  // A program named in the folder starts there, in the folder.
  { std::ofstream(dir / "where") << "#!/bin/sh\npwd >HERE\n"; }
  fs::permissions(dir / "where", fs::perms::owner_all);
  EXPECT_TRUE(host.can_start("where"));
  EXPECT_FALSE(host.can_start("SUB"));
  int status = -1;
  bool waited = false;
  ASSERT_EQ(host.start("./where", {"where"}, {}, status, waited), 0);
  EXPECT_TRUE(waited);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(read_file(dir / "HERE"), dir.string() + "\n");

  EXPECT_EQ(fs::current_path(), before);
}

}  // namespace
}  // namespace textrt
