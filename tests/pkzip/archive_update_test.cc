/*
 * Runs the whole PKZIP program inside the test process, on files in a scratch folder, and checks
 * its exit status, its messages, the archive as libzip reads it back and the files that are left.
 * A test lays out its files first, then calls pkzip(), which hands the arguments, an environment
 * lookup, two temporary streams and a host to run_pkzip(). Each call replaces the text behind
 * out() and err(), so a run's messages have to be checked before the next run. Tests of refused or
 * failed runs compare a snapshot() of the folder from before the run with one taken after it.
 */
#include "pkzip/archive_update.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pkzip/pkzip_program.h"
#include "tests/pkzip/read_only_folder.h"
#include "tests/pkzip/zip_test_support.h"
#include "tests/support/fault_host.h"
#include "tests/support/scratch_folder.h"

namespace pkzip::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Binary mode keeps CR LF as it is on disk. A file that cannot be opened reads as an empty string,
// so a test that must tell a missing file from an empty one has to ask fs::exists().
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a following pkzip() call opens it. Older content is replaced.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file below `folder` with its content, to show that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    std::string name = fs::relative(e.path(), folder).string();
    // Folders get a marker in place of content, so an empty folder that appears or vanishes also
    // makes two snapshots differ. The map orders by name, which makes the order of the directory
    // walk irrelevant.
    files[name] = e.is_regular_file() ? read_file(e.path()) : "<folder>";
  }
  return files;
}

// Works on its own copy and orders by name, so a test can compare entries without fixing the order
// in which PKZIP stores them.
std::vector<ZipEntry> sorted(std::vector<ZipEntry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });
  return entries;
}

// Each test in a fresh folder, the working folder of PKZIP's host; drive C:
// is that folder.
class PkzipTest : public ::testing::Test {
 protected:
  // The scratch folder has to come first, because folder() reads it for both lines that follow.
  void SetUp() override {
    scratch_.emplace("pkzip-test");
    folder_host_.emplace(folder().string());
    environment_["DOSDRIVE_C"] = folder().string();
  }
  void TearDown() override { scratch_.reset(); }

  // Runs PKZIP in this process, its files through `host` (the folder's);
  // its messages land in out() and err().
  int pkzip(const Args& arguments) { return pkzip(arguments, folder_host()); }
  // The two streams belong to this call: contents() reads them after the run and closes them. The
  // host is a parameter so that a test can put one with injected faults in front of the folder's
  // own.
  int pkzip(const Args& arguments, textrt::Host& host) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    int status = run_pkzip(
        arguments,
        [this](const char* name) -> const char* {
          // A name that is not in the map gives null, as getenv() does. The pointer refers to the
          // string inside environment_, so the map must not change while PKZIP runs.
          auto it = environment_.find(name);
          return it == environment_.end() ? nullptr : it->second.c_str();
        },
        out, err, host);
    out_ = contents(out);
    err_ = contents(err);
    return status;
  }

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  const fs::path& folder() const { return scratch_->path(); }
  textrt::Host& folder_host() { return *folder_host_; }

  // The test's files, by names in its folder.
  fs::path in_folder(const fs::path& name) const { return folder() / name; }
  // The member hides the free function of the same name, so the call needs testing::, which here
  // means pkzip::testing. Without it the member would call itself. For the same reason the
  // fixture's base class is written ::testing::Test.
  std::string read_file(const fs::path& name) const { return testing::read_file(in_folder(name)); }
  void write_file(const fs::path& name, const std::string& bytes) const {
    testing::write_file(in_folder(name), bytes);
  }
  std::vector<ZipEntry> read_zip(const fs::path& name) const {
    return testing::read_zip(in_folder(name));
  }
  void make_zip(const fs::path& name,
                const std::vector<std::pair<std::string, std::string>>& entries) const {
    testing::make_zip(in_folder(name), entries);
  }
  bool unzip_test_passes(const fs::path& name) const {
    return testing::unzip_test_passes(in_folder(name));
  }

 private:
  // Writing left the position at the end, hence the rewind. `c` is an int so that a byte 0xFF is
  // not taken for EOF. Closing a tmpfile() stream also deletes its file, so each stream can be
  // passed here once.
  static std::string contents(std::FILE* f) {
    std::string text;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  }

  std::optional<test_support::ScratchFolder> scratch_;
  std::optional<textrt::PosixHost> folder_host_;
  std::map<std::string, std::string> environment_;
  std::string out_;
  std::string err_;
};

// No archive exists beforehand, so this covers both creating it and deleting the moved file.
// ZipEntry's comparison includes the method, so the entry must be deflated as well as hold the
// right bytes.
TEST_F(PkzipTest, MoveCreatesTheArchiveThenDeletesTheFile) {
  const std::string part = "11-19-93 (09:00) (1) RAY COOK\r\n      Minutes Used: 15\r\n";
  write_file("1221-10.35", part);
  EXPECT_EQ(pkzip({"-m", "CALLER.ZIP", "1221-10.35"}), kExitDone);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(read_zip("CALLER.ZIP"), (std::vector<ZipEntry>{{"1221-10.35", part, ZIP_CM_DEFLATE}}));
  EXPECT_TRUE(unzip_test_passes("CALLER.ZIP"));
  EXPECT_FALSE(fs::exists(in_folder("1221-10.35")));
}

// The new file takes the name A. The old A moves to the first free numbered name: A.1 is taken, so
// it becomes A.2, while A.1 itself stays as it was. SUB/C goes in as C, without its folder. Old
// entries are still stored, as make_zip() wrote them, and new ones are deflated, so the method
// shows where each entry came from.
TEST_F(PkzipTest, AnEntryOfTheSameNameIsKeptUnderAFreeNameAndTheOthersStay) {
  make_zip("CALLER.ZIP", {{"A", "old A"}, {"A.1", "older A"}, {"B", "b"}});
  write_file("A", "new A\r\n");
  fs::create_directory(in_folder("SUB"));
  write_file("SUB/C", "c\r\n");
  // Without -m the files stay.
  EXPECT_EQ(pkzip({"CALLER.ZIP", "A", "SUB/C"}), kExitDone);
  EXPECT_EQ(sorted(read_zip("CALLER.ZIP")),
            (std::vector<ZipEntry>{{"A", "new A\r\n", ZIP_CM_DEFLATE},
                                   {"A.1", "older A", ZIP_CM_STORE},
                                   {"A.2", "old A", ZIP_CM_STORE},
                                   {"B", "b", ZIP_CM_STORE},
                                   {"C", "c\r\n", ZIP_CM_DEFLATE}}));
  EXPECT_TRUE(unzip_test_passes("CALLER.ZIP"));
  EXPECT_EQ(read_file("A"), "new A\r\n");
  EXPECT_EQ(read_file("SUB/C"), "c\r\n");
}

// A second run in the same minute: the archive already holds the part.
TEST_F(PkzipTest, AnEntryWithTheSameBytesStaysAndTheFileIsMoved) {
  make_zip("CALLER.ZIP", {{"1221-10.35", "same\r\n"}});
  write_file("1221-10.35", "same\r\n");
  EXPECT_EQ(pkzip({"-m", "CALLER.ZIP", "1221-10.35"}), kExitDone);
  // The method tells the two outcomes apart: ZIP_CM_STORE means the entry from make_zip() is still
  // there, where a newly added file would show ZIP_CM_DEFLATE.
  EXPECT_EQ(read_zip("CALLER.ZIP"),
            (std::vector<ZipEntry>{{"1221-10.35", "same\r\n", ZIP_CM_STORE}}));
  EXPECT_TRUE(unzip_test_passes("CALLER.ZIP"));
  EXPECT_FALSE(fs::exists(in_folder("1221-10.35")));
}

TEST_F(PkzipTest, MapsDosNamesAsTheRunTimeDoes) {
  fs::create_directory(in_folder("bbs"));
  write_file("bbs/part1", "one\r\n");
  write_file("bbs/part2", "two\r\n");
  // The drive letter, the backslashes and the letter case of existing names.
  EXPECT_EQ(pkzip({"-m", "C:\\BBS\\CALLER.ZIP", "C:\\BBS\\PART1"}), kExitDone) << err();
  EXPECT_EQ(pkzip({"-m", "c:\\bbs\\caller.zip", "c:\\Bbs\\Part2"}), kExitDone) << err();
  // A count of one shows three things together: both parts were deleted, the second run found
  // CALLER.ZIP through the name caller.zip, and no second archive was made.
  EXPECT_EQ(snapshot(in_folder("bbs")).size(),
            1u);  // only the archive, under the name first written
  // Entry names follow the argument as typed, not the file on disk: part1 was named PART1 and
  // part2 was named Part2.
  EXPECT_EQ(sorted(read_zip("bbs/CALLER.ZIP")),
            (std::vector<ZipEntry>{{"PART1", "one\r\n", ZIP_CM_DEFLATE},
                                   {"Part2", "two\r\n", ZIP_CM_DEFLATE}}));
}

TEST_F(PkzipTest, RefusalLeavesTheArchiveAndEveryFileAsTheyWere) {
  make_zip("CALLER.ZIP", {{"OLD", "an earlier month\r\n"}});
  write_file("PART", "part\r\n");
  write_file("TEXT.ZIP", "not an archive\r\n");
  write_file("PLAIN", "a file, not a folder\r\n");
  fs::create_directory(in_folder("SUB"));
  write_file("SUB/PART", "another part\r\n");
  const auto before = snapshot(folder());
  // PART is a good file in several of these cases and must survive them all. With PART and NOPE
  // together, the one bad name stops the whole run, so PART is neither added nor deleted. PART and
  // SUB\PART clash because an entry keeps just the last part of the name.
  const struct {
    Args arguments;
    const char* message;
  } cases[] = {
      {{"-m", "CALLER.ZIP", "NOPE"}, "PKZIP: cannot read NOPE: No such file or directory\n"},
      {{"-m", "CALLER.ZIP", "PART", "NOPE"},
       "PKZIP: cannot read NOPE: No such file or directory\n"},
      {{"-m", "CALLER.ZIP", "SUB"}, "PKZIP: cannot add SUB: not an ordinary file\n"},
      {{"-m", "CALLER.ZIP", "CALLER.ZIP"}, "PKZIP: cannot add CALLER.ZIP to itself\n"},
      {{"-m", "CALLER.ZIP", "PART", "SUB\\PART"},
       "PKZIP: cannot add both PART and SUB\\PART as PART\n"},
      {{"-m", "CALLER.ZIP", "A<B"}, "PKZIP: A<B: Bad file name\n"},
      {{"-m", "Q:\\CALLER.ZIP", "PART"}, "PKZIP: Q:\\CALLER.ZIP: Device unavailable\n"},
      {{"-m", "TEXT.ZIP", "PART"}, "PKZIP: cannot open archive TEXT.ZIP: Not a zip archive\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pkzip(c.arguments), kExitUnchanged) << c.message;
    EXPECT_EQ(err(), c.message);
    // `before` is taken once for the whole table, so a case that changed the folder would make the
    // later ones fail too.
    EXPECT_EQ(snapshot(folder()), before) << c.message;
  }
}

TEST_F(PkzipTest, ArchiveThatCannotBeWrittenIsNotCreated) {
  write_file("PLAIN", "a file, not a folder\r\n");
  write_file("PART", "part\r\n");
  const auto before = snapshot(folder());
  // PLAIN is an ordinary file, so no archive can be made below it. The check on the message looks
  // for the archive's name and leaves the reason open, and PART must stay although -m was given.
  EXPECT_EQ(pkzip({"-m", "PLAIN\\CALLER.ZIP", "PART"}), kExitUnchanged);
  EXPECT_NE(err().find("PLAIN\\CALLER.ZIP"), std::string::npos) << err();
  EXPECT_EQ(snapshot(folder()), before);
}

TEST_F(PkzipTest, ReadOnlyFolderStopsTheWriteOrKeepsTheFile) {
  fs::create_directory(in_folder("RO"));
  make_zip("RO/CALLER.ZIP", {{"OLD", "an earlier month\r\n"}});
  write_file("RO/PART", "read-only part\r\n");
  write_file("PART", "part\r\n");
  const auto before = snapshot(folder());
  // The guard lives to the end of the test body, so the folder is writable again before TearDown()
  // runs. It takes away writing but not reading, which is why snapshots of RO and reading RO\PART
  // still work.
  ReadOnlyFolder read_only(in_folder("RO"));
  if (!read_only.ready()) GTEST_SKIP() << "no way to make a folder read-only here";

  // The new archive cannot be written beside the old one: nothing changes.
  EXPECT_EQ(pkzip({"-m", "RO\\CALLER.ZIP", "PART"}), kExitUnchanged);
  EXPECT_NE(err().find("cannot write archive RO\\CALLER.ZIP"), std::string::npos) << err();
  EXPECT_EQ(snapshot(folder()), before);

  // The archive is written, but the moved file cannot be deleted: it stays.
  EXPECT_EQ(pkzip({"-m", "CALLER.ZIP", "RO\\PART"}), kExitNotDeleted);
  EXPECT_NE(err().find("added RO\\PART to CALLER.ZIP but cannot delete it"), std::string::npos)
      << err();
  EXPECT_EQ(read_zip("CALLER.ZIP"),
            (std::vector<ZipEntry>{{"PART", "read-only part\r\n", ZIP_CM_DEFLATE}}));
  EXPECT_EQ(read_file("RO/PART"), "read-only part\r\n");
}

TEST_F(PkzipTest, FailedWriteLeavesTheOldArchiveAndTheFile) {
  // The entry is 65536 bytes and stored, so an archive that carries it over is larger than the
  // 32768 bytes allowed in the first case below.
  make_zip("CALLER.ZIP", {{"BIG", incompressible_bytes(64 * 1024)}});
  write_file("PART", "part\r\n");
  const auto before = snapshot(folder());
  const struct {
    const char* name;
    std::int64_t file_limit;  // -1: none
    int limit_error;
    std::optional<test_support::FileStep> failing_step;  // fails with EIO
  } cases[] = {
      // Files may grow to 32 KiB: the new archive would not fit.
      {"file size limit", 32 * 1024, EFBIG, std::nullopt},
      {"full disk", 0, ENOSPC, std::nullopt},
      {"new archive not created", -1, 0, test_support::FileStep::Create},
      {"new archive not renamed", -1, 0, test_support::FileStep::Rename},
  };
  for (const auto& c : cases) {
    // Each case builds a new FaultHost over the folder's host, so limits and faults do not carry
    // over from one case to the next.
    test_support::FaultHost host(
        [&](test_support::FileStep step, const std::string&) {
          // A step never equals an empty optional, so cases without a failing step get 0 here,
          // which means no fault.
          return step == c.failing_step ? EIO : 0;
        },
        folder_host());
    // A limit of 0 is a real limit, used for the full disk, so the test has to be >= 0 and "none"
    // has to be negative.
    if (c.file_limit >= 0) host.limit_files(c.file_limit, c.limit_error);
    EXPECT_EQ(pkzip({"-m", "CALLER.ZIP", "PART"}, host), kExitUnchanged) << c.name;
    EXPECT_TRUE(err().starts_with("PKZIP: cannot write archive CALLER.ZIP: ")) << c.name << err();
    EXPECT_EQ(snapshot(folder()), before) << c.name;  // no temporary left beside it either
  }
}

TEST_F(PkzipTest, WrongCommandLineTouchesNothing) {
  write_file("PART", "part\r\n");
  const auto before = snapshot(folder());
  const struct {
    Args arguments;
    const char* problem;
  } cases[] = {
      {{"-x", "CALLER.ZIP", "PART"}, "PKZIP: unknown option -x\n"},
      {{}, "PKZIP: no archive named\n"},
      {{"-m", "CALLER.ZIP"}, "PKZIP: no file named to add to CALLER.ZIP\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pkzip(c.arguments), kExitUsage) << c.problem;
    // Just the start is compared, because the usage text follows the problem on the same stream.
    EXPECT_TRUE(err().starts_with(c.problem)) << err();
    EXPECT_NE(err().find("Usage: PKZIP [-m] [--] ARCHIVE FILE..."), std::string::npos);
    EXPECT_EQ(snapshot(folder()), before);
  }
}

// Text that was asked for belongs on standard output with kExitDone, whereas the usage text after
// a wrong command line goes to standard error with kExitUsage.
TEST_F(PkzipTest, HelpAndVersionGoToStandardOutput) {
  EXPECT_EQ(pkzip({"--help"}), kExitDone);
  EXPECT_TRUE(out().starts_with("Usage: PKZIP [-m] [--] ARCHIVE FILE...\n")) << out();
  EXPECT_EQ(pkzip({"/?"}), kExitDone);
  EXPECT_TRUE(out().starts_with("Usage: PKZIP")) << out();
  EXPECT_EQ(pkzip({"--version"}), kExitDone);
  EXPECT_EQ(out(), "PKZIP 1.0 (kesti's archiver)\n");
  EXPECT_EQ(err(), "");
}

}  // namespace
}  // namespace pkzip::testing
