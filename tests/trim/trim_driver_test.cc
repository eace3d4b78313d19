#include "trim/trim_driver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/trim/trim_test_support.h"

namespace kesti::testing {
namespace {

constexpr char kBanner[] = "                    Kesti V1.02";

using DriverTest = TrimTest;
using Lines = std::vector<std::string>;

TEST_F(DriverTest, EmptyCommandLineShowsTheUsageAndOpensNothing) {
  EXPECT_EQ(run_kesti({}), 0);
  EXPECT_EQ(row(1), row_of(kBanner));
  EXPECT_EQ(row(2), row_of("KESTI <path+filename>"));
  EXPECT_EQ(row(3), row_of(""));
  EXPECT_TRUE(files_in(folder()).empty());
}

TEST_F(DriverTest, UnopenableLogStopsWithTheErrorOnRowTwo) {
  const struct {
    const char* log;
    const char* message;
  } cases[] = {{"MISSING.LOG", "Error:  53 "}, {"NOFOLDER\\CALLER.LOG", "Error:  76 "}};
  for (const auto& c : cases) {
    EXPECT_EQ(run_kesti({c.log}), kExitError) << c.log;
    EXPECT_EQ(row(1), row_of(kBanner)) << c.log;
    EXPECT_EQ(row(2), row_of(c.message)) << c.log;
    EXPECT_TRUE(files_in(folder()).empty()) << c.log;  // no archive-part file yet
  }
}

// A log that is not a regular file, which could be read for ever or never,
// is refused as it is opened, before the archive-part file is made.
TEST_F(DriverTest, LogThatIsNotARegularFileStopsWithError75) {
  ASSERT_EQ(mkfifo(in_folder("FIFO.LOG").c_str(), 0600), 0);
  fs::create_directory(in_folder("FOLDER.LOG"));
  for (const char* log : {"FIFO.LOG", "FOLDER.LOG", "/dev/zero"}) {
    EXPECT_EQ(run_kesti({log}), kExitError) << log;
    EXPECT_EQ(row(1), row_of(kBanner)) << log;
    EXPECT_EQ(row(2), row_of("Error:  75 ")) << log;
    EXPECT_EQ(files_in(folder()), (std::vector<std::string>{"FIFO.LOG", "FOLDER.LOG"})) << log;
  }
}

TEST_F(DriverTest, EmptyLogLeavesAnEmptyArchivePartFile) {
  write_file("CALLER.LOG", "");
  EXPECT_EQ(run_kesti({"caller.log"}), kExitError);
  EXPECT_EQ(row(2), row_of("Error:  62 "));
  EXPECT_EQ(files_in(folder()), (std::vector<std::string>{kPartName, "CALLER.LOG"}));
  EXPECT_EQ(read_file(kPartName), "");
}

struct ReadToEndCase {
  const char* name;
  std::vector<std::string> log;
  std::vector<std::string> rows_5_to_9;
};

// A log that never decides is read to its end and left alone: no message,
// the archive-part file removed, the rows of the last pass on the screen.
// A log that is trimmed at line 21 on 21 December 1993.
std::string trimmable() {
  return lines_of(Lines{"11-19-93 A"} + event_lines(19) + Lines{"11-20-93 X"} + event_lines(3));
}

std::string taken_line(const fs::path& part) {
  return "kesti: " + part.string() +
         ": the archive-part file exists already (another kesti in this folder this minute, a "
         "file left by an earlier run, or a link); nothing done\n";
}

// Whatever has the archive-part file's name (a file left by a run of this
// minute, a link planted there, a folder), kesti touches nothing and says so.
TEST_F(DriverTest, TakenArchivePartNameEndsTheRunBeforeAnythingIsWritten) {
  const std::string log = trimmable();
  const std::string victim = "a file the link points at\r\n";
  const struct {
    const char* what;
    void (*make)(const fs::path& part);
  } cases[] = {
      {"a file",
       [](const fs::path& part) { testing::write_file(part, "left by an earlier run\r\n"); }},
      {"a link to a file", [](const fs::path& part) { fs::create_symlink("VICTIM", part); }},
      {"a link to nothing", [](const fs::path& part) { fs::create_symlink("NOWHERE", part); }},
      {"a folder", [](const fs::path& part) { fs::create_directory(part); }},
  };
  for (const auto& c : cases) {
    write_file("CALLER.LOG", log);
    write_file("VICTIM", victim);
    c.make(in_folder(kPartName));
    const std::vector<std::string> before = files_in(folder());
    const std::string part_before =
        fs::is_regular_file(in_folder(kPartName)) ? read_file(kPartName) : "";
    EXPECT_EQ(run_kesti({"CALLER.LOG"}), kExitNothingDone) << c.what;
    EXPECT_EQ(error_output(), taken_line(folder() / kPartName)) << c.what;
    EXPECT_EQ(files_in(folder()), before) << c.what;
    EXPECT_EQ(read_file("VICTIM"), victim) << c.what;
    EXPECT_EQ(read_file("CALLER.LOG"), log) << c.what;
    if (fs::is_regular_file(in_folder(kPartName))) {
      EXPECT_EQ(read_file(kPartName), part_before) << c.what;
    }
    EXPECT_EQ(row(1), row_of(kBanner)) << c.what;
    EXPECT_EQ(row(2), row_of("")) << c.what;
    for (const std::string& f : files_in(folder())) fs::remove(in_folder(f));
  }
}

// A second kesti on a log another holds ends at once; so does one that
// reaches the log by another name.
TEST_F(DriverTest, LogLockedByAnotherKestiIsLeftAlone) {
  const std::string log = trimmable();
  write_file("CALLER.LOG", log);
  fs::create_hard_link(in_folder("CALLER.LOG"), in_folder("OTHER.LOG"));
  const int held = ::open(in_folder("CALLER.LOG").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  for (const char* name : {"CALLER.LOG", "other.log"}) {
    EXPECT_EQ(run_kesti({name}), kExitNothingDone) << name;
    EXPECT_EQ(error_output(),
              "kesti: " + (folder() / (name[0] == 'o' ? "OTHER.LOG" : name)).string() +
                  ": another kesti is cutting this log; nothing done\n")
        << name;
    EXPECT_EQ(files_in(folder()), (Lines{"CALLER.LOG", "OTHER.LOG"})) << name;
  }
  ::close(held);
  EXPECT_EQ(run_kesti({"CALLER.LOG"}), 0);
  EXPECT_EQ(read_file("CALLER.LOG"), log);
  EXPECT_TRUE(fs::exists(in_folder("CALLER.new")));
}

// The lock lasts until the archiver has ended, though every file is closed
// before it starts; the archiver sees the archive-part file complete, with
// the mode of a complete file.
TEST_F(DriverTest, LogStaysLockedWhileTheArchiverRuns) {
  write_file("CALLER.LOG", trimmable());
  fs::create_directory(in_folder("STANDIN"));
  write_file("STANDIN/PKZIP",
             "#!/bin/sh\n"
             "if flock -n CALLER.LOG true; then echo free; else echo held; fi >LOCK.SEEN\n"
             "stat -c %a \"$3\" >MODE.SEEN\n"
             "exec " TEST_BINARY_DIR "/bin/PKZIP \"$@\"\n");
  fs::permissions(in_folder("STANDIN/PKZIP"), fs::perms::owner_all);
  set_environment("PATH", (folder() / "STANDIN").string() + ":/usr/bin:/bin");
  const mode_t mask = ::umask(027);
  EXPECT_EQ(run_kesti({"CALLER.LOG"}), 0);
  ::umask(mask);
  EXPECT_EQ(read_file("LOCK.SEEN"), "held\n");
  EXPECT_EQ(read_file("MODE.SEEN"), "640\n");
  EXPECT_FALSE(fs::exists(in_folder(kPartName)));
}

TEST_F(DriverTest, UndecidedLogIsReadToItsEndSilently) {
  const ReadToEndCase cases[] = {
      {"no date line",
       event_lines(300),
       {"", "Current days since 01-01-1990:  0 ", "    Log days since 01-01-1990:  0 ",
        "Log now  0  days back.", "Save Flag:  0 "}},
      {"one pass on an older date line",
       {"11-19-93 (09:00) (1) RAY COOK (2400) (G) JACKSON, TN"},
       {"11-19-93", "Current days since 01-01-1990:  1450 ",
        "    Log days since 01-01-1990:  1418 ", "Log now  32  days back.", "Save Flag:  0 "}},
      {"every date line more than a month back",
       std::vector<std::string>{"11-19-93 (09:00) (1) A"} + event_lines(2) +
           std::vector<std::string>{"11-18-93 (23:10) (1) B"} + event_lines(1),
       {"11-18-93", "Current days since 01-01-1990:  1450 ",
        "    Log days since 01-01-1990:  1417 ", "Log now  33  days back.", "Save Flag:  0 "}},
  };
  for (const ReadToEndCase& c : cases) {
    std::string log = lines_of(c.log);
    write_file("CALLER.LOG", log);
    EXPECT_EQ(run_kesti({"CALLER.LOG"}), 0) << c.name;
    EXPECT_EQ(row(1), row_of(kBanner)) << c.name;
    for (int r = 5; r <= 9; ++r) EXPECT_EQ(row(r), row_of(c.rows_5_to_9[r - 5])) << c.name;
    EXPECT_EQ(row(10), row_of("")) << c.name;
    EXPECT_EQ(row(11), row_of("File Status: R")) << c.name;
    EXPECT_EQ(row(12), row_of("")) << c.name;
    EXPECT_EQ(files_in(folder()), std::vector<std::string>{"CALLER.LOG"}) << c.name;
    EXPECT_EQ(read_file("CALLER.LOG"), log) << c.name;
  }
}

struct EndingCase {
  const char* name;
  std::vector<std::string> log;
  const char* row5;
  const char* row6;
};

// The decision ends the run at once: the message stands on row 6 over the
// status rows of the pass before, the archive-part file is removed.
TEST_F(DriverTest, DecidingDateLineEndsWithItsMessage) {
  const std::vector<std::string> older = {"11-19-93 (09:00) (1) A"};
  const EndingCase cases[] = {
      {"month line at line 20", older + event_lines(18) + std::vector<std::string>{"11-20-93 B"},
       "11-20-93", "Current Date minus 1 month is already status of callers log."},
      {"month line at line 2", older + std::vector<std::string>{"11-20-93 (10:00) (2) B"},
       "11-20-93", "Current Date minus 1 month is already status of callers log."},
      {"newer line before any month line",
       older + event_lines(1) + std::vector<std::string>{"11-22-93 (10:00) (1) C"} +
           std::vector<std::string>{"11-20-93 (10:00) (1) D"} + event_lines(30),
       "11-22-93", " Callers log less than one month old.  Nothing to Do!"},
  };
  for (const EndingCase& c : cases) {
    std::string log = lines_of(c.log);
    write_file("CALLER.LOG", log);
    EXPECT_EQ(run_kesti({"CALLER.LOG"}), 0) << c.name;
    EXPECT_EQ(row(5), row_of(c.row5)) << c.name;
    EXPECT_EQ(row(6), row_of(c.row6)) << c.name;
    EXPECT_EQ(row(7), row_of("    Log days since 01-01-1990:  1418 ")) << c.name;
    EXPECT_EQ(row(8), row_of("Log now  32  days back.")) << c.name;
    EXPECT_EQ(row(9), row_of("Save Flag:  0 ")) << c.name;
    EXPECT_EQ(row(11), row_of("File Status: W")) << c.name;
    EXPECT_EQ(row(12), row_of("")) << c.name;
    EXPECT_EQ(files_in(folder()), std::vector<std::string>{"CALLER.LOG"}) << c.name;
    EXPECT_EQ(read_file("CALLER.LOG"), log) << c.name;
  }
}

// Gives the readings in turn, then the last one again.
class ReadingsClock : public textrt::Clock {
 public:
  explicit ReadingsClock(std::vector<textrt::ClockReading> readings)
      : readings_(std::move(readings)) {}
  textrt::ClockReading now() override {
    textrt::ClockReading r = readings_[next_];
    if (next_ + 1 < readings_.size()) ++next_;
    return r;
  }

 private:
  std::vector<textrt::ClockReading> readings_;
  std::size_t next_ = 0;
};

// The hour comes from one reading of the time, the minutes from a second one
// and the date from a third; each time is rounded by its hundredths. The empty
// log stops on the first read and so leaves the archive-part file behind.
TEST_F(DriverTest, ArchivePartNameTakesHourMinutesAndDateFromSeparateReadings) {
  const struct {
    std::vector<textrt::ClockReading> readings;
    const char* part_name;
  } cases[] = {
      // 10:59:59 then 11:00:00.
      {{{1993, 12, 21, 10, 59, 59, 40}, {1993, 12, 21, 11, 0, 0, 10}}, "1221-10.00"},
      // 23:59:59.50 reads as 24:00:00.
      {{{1993, 12, 21, 23, 59, 59, 50}}, "1221-24.00"},
      // 23:59:59, then 24:00:00, then the date of the new day.
      {{{1993, 12, 31, 23, 59, 59, 10}, {1993, 12, 31, 23, 59, 59, 80}, {1994, 1, 1, 0, 0, 0, 5}},
       "0101-23.00"},
  };
  for (const auto& c : cases) {
    write_file("CALLER.LOG", "");
    EXPECT_EQ(run_kesti({"CALLER.LOG"}, std::make_shared<ReadingsClock>(c.readings)), kExitError)
        << c.part_name;
    EXPECT_EQ(row(2), row_of("Error:  62 ")) << c.part_name;
    EXPECT_EQ(trim_run().archive_part_name, c.part_name);
    EXPECT_EQ(files_in(folder()), (std::vector<std::string>{c.part_name, "CALLER.LOG"}));
    for (const std::string& f : files_in(folder())) fs::remove(in_folder(f));
  }
}

TEST_F(DriverTest, MonthLineAtLineTwentyOneTrims) {
  // 12 + 19 * 24 + 12 + 2 * 24 = 528 bytes.
  std::vector<std::string> log = std::vector<std::string>{"11-19-93 A"} + event_lines(19) +
                                 std::vector<std::string>{"11-20-93 B"} + event_lines(2);
  write_file("CALLER.LOG", lines_of(log));
  EXPECT_EQ(run_kesti({"CALLER.LOG"}), 0);
  EXPECT_EQ(row(1), row_of(kBanner));
  EXPECT_EQ(row(4), row_of("1221-10.35 closed."));
  EXPECT_EQ(row(5), row_of("Input file length:  528 "));
  EXPECT_EQ(row(6), row_of("          Reading:  12 "));
  for (int r = 7; r <= 10; ++r) EXPECT_EQ(row(r), row_of("")) << "row " << r;
  EXPECT_EQ(row(11), row_of("File Status: W"));
  EXPECT_EQ(files_in(folder()),
            (std::vector<std::string>{"CALLER.LOG", "CALLER.ZIP", "CALLER.new"}));
  EXPECT_EQ(read_file("CALLER.new"),
            lines_of(std::vector<std::string>{"11-20-93 B"} + event_lines(2)));
}

// Day numbers of this century are negative and five digits long, so the
// status rows reach column 37 or 38; the trim blanks columns 1 to 36 only.
TEST_F(DriverTest, TrimBlanksColumnsOneTo36OfTheStatusRows) {
  // Today 12-21-26 counts 26 * 365 - 32850 + 334 + 21 = -23005; the first line
  // 11-19-26 counts -23037, 32 days back; the trim point 11-20-26 is line 21.
  std::vector<std::string> log = std::vector<std::string>{"11-19-26 A"} + event_lines(19) +
                                 std::vector<std::string>{"11-20-26 B"} + event_lines(1);
  write_file("CALLER.LOG", lines_of(log));
  EXPECT_EQ(run_kesti({"CALLER.LOG"}, {2026, 12, 21, 10, 35, 0, 0}), 0);
  // Before the trim row 6 read "Current days since 01-01-1990: -23005 ": its
  // "5" in column 37 stays. Row 7 ("... -23037 ") is cleared to column 46 by
  // the "Writing" row.
  EXPECT_EQ(row(6), row_of("          Reading:  12              5"));
  for (int r = 7; r <= 10; ++r) EXPECT_EQ(row(r), row_of("")) << "row " << r;
  EXPECT_EQ(row(5), row_of("Input file length:  504 "));
  EXPECT_EQ(read_file("CALLER.new"),
            lines_of(std::vector<std::string>{"11-20-26 B"} + event_lines(1)));
}

}  // namespace
}  // namespace kesti::testing
