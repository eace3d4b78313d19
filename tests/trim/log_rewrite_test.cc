#include "trim/log_rewrite.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/pkzip/read_only_folder.h"
#include "tests/trim/trim_test_support.h"

namespace kesti::testing {
namespace {

using Lines = std::vector<std::string>;
using pkzip::testing::ReadOnlyFolder;

TEST(TrimNames, ComeFromTheFirstDotOfTheLogName) {
  const struct {
    const char* log_name;
    const char* new_log_name;
    const char* zip_name;
  } cases[] = {
      {"C:\\BBS\\CALLER.LOG", "C:\\BBS\\CALLER.new", "C:\\BBS\\CALLER.ZIP "},
      {"C:\\BBS\\CALLER1", "C:\\BBS\\CALLER1.NEW", "C:\\BBS\\CALLER1.ZIP "},
      {"C:\\BBS.DIR\\CALLER.LOG", "C:\\BBS.new", "C:\\BBS.ZIP "},  // a dot in the folder
      {".CALLER", ".CALLER.NEW", ".CALLER.ZIP "},                  // a leading dot counts as none
      {"X.", "X.new", "X.ZIP "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(new_log_name_for(c.log_name), c.new_log_name) << c.log_name;
    EXPECT_EQ(zip_name_for(c.log_name), c.zip_name) << c.log_name;
  }
}

TEST(TrimNames, ArchiveCommandIsTheArchiverWithMoveArchiveAndPart) {
  EXPECT_EQ(archive_command_for("C:\\BBS\\CALLER.ZIP ", "1221-10.35"),
            (Lines{"PKZIP", "-m", "C:\\BBS\\CALLER.ZIP", "1221-10.35"}));
  EXPECT_EQ(archive_command_for("MY LOG.ZIP ", "0102-00.05"),
            (Lines{"PKZIP", "-m", "MY LOG.ZIP", "0102-00.05"}));
}

TEST(TrimNames, NoArchiverArgumentButTheMoveBeginsWithADash) {
  const struct {
    const char* zip_name;
    const char* part_name;
    Lines command;
  } cases[] = {
      {"-X.ZIP ", "1221-10.35", {"PKZIP", "-m", "./-X.ZIP", "1221-10.35"}},
      {"--HELP.ZIP ", "1221-10.35", {"PKZIP", "-m", "./--HELP.ZIP", "1221-10.35"}},
      {"-.ZIP ", "-P", {"PKZIP", "-m", "./-.ZIP", "./-P"}},
      // A dash further in, or after a folder, is no option.
      {"C:\\-X.ZIP ", "1221-10.35", {"PKZIP", "-m", "C:\\-X.ZIP", "1221-10.35"}},
      {"LOGS/-X.ZIP ", "1221-10.35", {"PKZIP", "-m", "LOGS/-X.ZIP", "1221-10.35"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(archive_command_for(c.zip_name, c.part_name), c.command) << c.zip_name;
  }
}

TEST(NotArchivedLine, NamesHowTheArchiverEndedAndWhereTheCutPartIs) {
  textrt::CommandEnd exited_1{true, 1, 0};
  textrt::CommandEnd exited_2{true, 2, 0};
  textrt::CommandEnd killed{false, 0, SIGKILL};
  textrt::CommandEnd unknown{};
  const struct {
    textrt::CommandEnd end;
    const char* line;
  } cases[] = {
      {exited_1,
       "kesti: PKZIP ended with exit status 1; the cut part in /srv/bbs/work/1221-10.35 is not "
       "confirmed archived"},
      {exited_2,
       "kesti: PKZIP ended with exit status 2; the cut part in /srv/bbs/work/1221-10.35 is not "
       "confirmed archived"},
      {killed,
       "kesti: PKZIP was ended by signal 9 (Killed); the cut part in /srv/bbs/work/1221-10.35 is "
       "not confirmed archived"},
      {unknown,
       "kesti: PKZIP ended in a way that could not be learned; the cut part in "
       "/srv/bbs/work/1221-10.35 is not confirmed archived"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(not_archived_line("PKZIP", c.end, "/srv/bbs/work/1221-10.35"), c.line);
  }
}

// The 21 lines of a trimmable log up to the trim point (line 21): the part
// a trim cuts off.
Lines cut_lines() { return Lines{"11-19-93 A"} + event_lines(19) + Lines{"11-20-93 X"}; }
std::string cut_part() { return lines_of(cut_lines()); }

// The cut part, then `after`.
std::string trimmable_log(const Lines& after) { return lines_of(cut_lines() + after); }

using RewriteTest = TrimTest;

TEST_F(RewriteTest, TrimMovesTheOldPartIntoTheArchiveAndCopiesTheRest) {
  // More than 255 lines before the trim point, so held lines are written out
  // both when the table fills and at the date lines.
  const Lines before = Lines{"11-19-93 (09:00) (1) OLD CALLER"} + event_lines(299) +
                       Lines{"11-20-93 (10:00) (1) RAY COOK (14400E) (G) JACKSON, TN"};
  const Lines after = {"      Minutes Used: 15", "11-21-93 (10:15) (1) NEW CALLER (2400) (N)",
                       "      Minutes Used: 3"};
  const std::string log = lines_of(before + after);
  write_file("CALLER.LOG", log);
  make_zip("CALLER.ZIP", {{"1120-09.00", "an earlier month\r\n"}});

  // A second run finds the same trim point and replaces the entry it added.
  for (int pass = 1; pass <= 2; ++pass) {
    EXPECT_EQ(run_kesti({"caller.log"}), 0) << "pass " << pass;
    EXPECT_EQ(read_file("CALLER.LOG"), log);
    EXPECT_EQ(files_in(folder()), (Lines{"CALLER.LOG", "CALLER.ZIP", "CALLER.new"}));
    EXPECT_EQ(read_file("CALLER.new"), lines_of(Lines{before.back()} + after));
    EXPECT_EQ(read_zip("CALLER.ZIP"),
              (std::vector<ZipEntry>{{"1120-09.00", "an earlier month\r\n", ZIP_CM_STORE},
                                     {kPartName, lines_of(before), ZIP_CM_DEFLATE}}));
    EXPECT_TRUE(unzip_test_passes("CALLER.ZIP"));
    EXPECT_EQ(error_output(), "") << "pass " << pass;
  }
  EXPECT_EQ(trim_run().new_log_name, "CALLER.new");
  EXPECT_EQ(trim_run().zip_name, "CALLER.ZIP ");
  EXPECT_EQ(trim_run().archive_command, (Lines{"PKZIP", "-m", "CALLER.ZIP", kPartName}));
}

// A Ctrl-Z that a DOS editor left, with the board's later calls appended
// after it, loses no line: the archived part and the new log hold every line
// without the stray bytes (the trim-point line in both, as always). The end
// marks at the end of the log make no line.
TEST_F(RewriteTest, StrayCtrlZLosesNoLine) {
  const Lines before = Lines{"11-19-93 (09:00) (1) OLD CALLER"} + event_lines(19);
  const Lines after = {"11-20-93 (10:00) (1) RAY COOK (14400E) (G) JACKSON, TN",
                       "      Minutes Used: 15", "11-21-93 (10:15) (1) NEW CALLER (2400) (N)",
                       "      Minutes Used: 3"};
  const std::string log = lines_of(Lines(before.begin(), before.begin() + 10)) + "\x1a" +
                          lines_of(Lines(before.begin() + 10, before.end())) +
                          lines_of({after[0]}) + "      Minutes\x1a Used: 15\r\n\x1a\x1a" +
                          lines_of({after[2], after[3]}) + "\x1a\x1a\x1a";
  write_file("CALLER.LOG", log);
  EXPECT_EQ(run_kesti({"CALLER.LOG"}), 0);
  EXPECT_EQ(read_file("CALLER.LOG"), log);
  EXPECT_EQ(files_in(folder()), (Lines{"CALLER.LOG", "CALLER.ZIP", "CALLER.new"}));
  EXPECT_EQ(
      read_zip("CALLER.ZIP"),
      (std::vector<ZipEntry>{{kPartName, lines_of(before + Lines{after[0]}), ZIP_CM_DEFLATE}}));
  EXPECT_EQ(read_file("CALLER.new"), lines_of(after));
}

TEST_F(RewriteTest, DosNamesReachTheArchiverUnchanged) {
  // Drive C: is this folder for kesti's run time and for PKZIP alike.
  set_environment("DOSDRIVE_C", folder().string());
  fs::create_directory(in_folder("bbs"));
  const std::string log = trimmable_log({"      Minutes Used: 15"});
  write_file("bbs/caller.log", log);
  int status = run_kesti({"C:\\BBS\\CALLER.LOG"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(trim_run().archive_command, (Lines{"PKZIP", "-m", "C:\\BBS\\CALLER.ZIP", kPartName}));
  EXPECT_EQ(files_in("bbs"), (Lines{"CALLER.ZIP", "CALLER.new", "caller.log"}));
  EXPECT_EQ(read_file("bbs/caller.log"), log);
  EXPECT_EQ(read_zip("bbs/CALLER.ZIP"),
            (std::vector<ZipEntry>{{kPartName, cut_part(), ZIP_CM_DEFLATE}}));
  EXPECT_FALSE(fs::exists(in_folder(kPartName)));
}

TEST_F(RewriteTest, CopyGoesInBatchesOf254) {
  // Every line after the trim point is 10 characters, 12 bytes on disk; the
  // trim-point line too. Before the last batch the new log holds the
  // trim-point line and one batch of 254: 12 * 255 = 3060 bytes.
  for (int count : {254, 255}) {
    Lines after;
    for (int i = 1; i <= count; ++i) after.push_back("LINE " + std::to_string(10000 + i));
    write_file("CALLER.LOG", trimmable_log(after));
    EXPECT_EQ(run_kesti({"CALLER.LOG"}), 0) << count;
    EXPECT_EQ(row(6), row_of("          Reading:  3060 ")) << count;
    EXPECT_EQ(row(7), row_of("")) << count;
    EXPECT_EQ(read_file("CALLER.new"), lines_of(Lines{"11-20-93 X"} + after)) << count;
    EXPECT_EQ(trim_run().copy_next, 1) << count;
  }
}

TEST_F(RewriteTest, TrimPointOnTheLastLineStopsBeforeTheArchiver) {
  const std::string log = trimmable_log({});
  write_file("CALLER.LOG", log);
  EXPECT_EQ(run_kesti({"CALLER.LOG"}), kExitError);
  EXPECT_EQ(row(6), row_of("Error:  62 "));
  EXPECT_EQ(files_in(folder()), (Lines{kPartName, "CALLER.LOG", "CALLER.new"}));
  EXPECT_EQ(read_file("CALLER.new"), "11-20-93 X\r\n");
  EXPECT_EQ(read_file(kPartName), log);
  EXPECT_EQ(read_file("CALLER.LOG"), log);
}

// Names whose derived files would be the log itself: the log survives every one.
TEST_F(RewriteTest, LogIsNeverOverwrittenByAFileOfTheRun) {
  const struct {
    const char* log;
    int exit_status;
    int error_row;
    const char* error;
    Lines files_after;
  } cases[] = {
      // The new log "X.new" names the same file as "X.NEW".
      {"X.NEW", kExitError, 6, "Error:  55 ", {kPartName, "X.NEW"}},
      // The archive-part file of 10:35 on 21 December: its name is taken.
      {kPartName, kExitNothingDone, 0, "", {kPartName}},
      // The archive would be the log: the archiver refuses a file that is not
      // an archive and leaves the part in place, which the status tells.
      {"X.ZIP", kExitNotArchived, 0, "", {kPartName, "X.ZIP", "X.new"}},
  };
  const std::string log = trimmable_log({"      Minutes Used: 15"});
  for (const auto& c : cases) {
    write_file(c.log, log);
    EXPECT_EQ(run_kesti({c.log}), c.exit_status) << c.log;
    if (c.error_row != 0) {
      EXPECT_EQ(row(c.error_row), row_of(c.error)) << c.log;
    }
    EXPECT_EQ(files_in(folder()), c.files_after) << c.log;
    EXPECT_EQ(read_file(c.log), log) << c.log;
    for (const std::string& f : files_in(folder())) fs::remove(in_folder(f));
  }
}

// "PKZIP -m " + stem + ".ZIP " + "1221-10.35" is 24 characters plus the stem,
// the log name before its dot; a stem that begins with "-" reaches the
// archiver with "./" in front, and those two characters count too.
TEST_F(RewriteTest, ArchiveCommandOfMoreThan124CharactersIsRefused) {
  const std::string d98(98, 'D');
  const std::string d99(99, 'D');
  const struct {
    std::string folder;  // created first when not empty
    std::string log;     // the log's file, and the argument with "/" as "\\"
    std::string stem;    // the new log and the archive: stem + ".new", ".ZIP"
    bool accepted;
  } cases[] = {
      {d98, d98 + "/L.LOG", d98 + "/L", true},                        // 24 + 100 = 124
      {d99, d99 + "/L.LOG", d99 + "/L", false},                       // 125
      {"", "-" + d98.substr(1) + ".LOG", "-" + d98.substr(1), true},  // 26 + 98 = 124
      {"", "-" + d98 + ".LOG", "-" + d98, false},                     // 26 + 99 = 125
  };
  const std::string log = trimmable_log({"      Minutes Used: 15"});
  for (const auto& c : cases) {
    if (!c.folder.empty()) fs::create_directory(in_folder(c.folder));
    write_file(c.log, log);
    std::string argument = c.log;
    std::replace(argument.begin(), argument.end(), '/', '\\');
    int status = run_kesti({argument});
    EXPECT_EQ(read_file(c.stem + ".new"), lines_of({"11-20-93 X", "      Minutes Used: 15"}))
        << c.log;
    EXPECT_EQ(read_file(c.log), log) << c.log;
    if (c.accepted) {
      EXPECT_EQ(status, 0) << c.log;
      EXPECT_FALSE(fs::exists(in_folder(kPartName))) << c.log;
      EXPECT_EQ(read_zip(c.stem + ".ZIP").size(), 1u) << c.log;
    } else {  // refused after every file was closed
      EXPECT_EQ(status, kExitError) << c.log;
      EXPECT_EQ(row(7), row_of(std::string(36, ' ') + "Error:  5 ")) << c.log;
      EXPECT_EQ(read_file(kPartName), cut_part()) << c.log;
      EXPECT_FALSE(fs::exists(in_folder(c.stem + ".ZIP"))) << c.log;
    }
    for (const std::string& f : files_in(folder())) fs::remove_all(in_folder(f));
  }
}

TEST_F(RewriteTest, ShellCharactersInTheLogNameRunNothing) {
  // Were the names handed to a command interpreter, these would run TOUCH,
  // which creates the file it names.
  fs::create_directory(in_folder("bin"));
  write_file("bin/TOUCH", "#!/bin/sh\n: > \"$1\"\n");
  fs::permissions(in_folder("bin/TOUCH"), fs::perms::owner_all);
  set_environment("PATH", (folder() / "bin").string() + ":" + environment("PATH"));
  const std::string name = "$(TOUCH P1)`TOUCH P2`&TOUCH P3 'TOUCH P4'";
  const std::string log = trimmable_log({"      Minutes Used: 15"});
  write_file(name + ".LOG", log);

  EXPECT_EQ(run_kesti({name + ".LOG"}), 0);
  EXPECT_EQ(files_in(folder()), (Lines{name + ".LOG", name + ".ZIP", name + ".new", "bin"}));
  EXPECT_EQ(read_file(name + ".LOG"), log);
  std::vector<ZipEntry> entries = read_zip(name + ".ZIP");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, kPartName);
}

// A disk that fills at 4096 bytes stops the run with error 61 wherever it
// happens: the log stays as it was, nothing is deleted, the archiver is not
// started, and each written file holds what reached the disk.
TEST_F(RewriteTest, FullDiskStopsTheRunAndLeavesEveryFileAsFarAsWritten) {
  Lines after;
  for (int i = 1; i <= 600; ++i) after.push_back("LINE " + std::to_string(10000 + i));
  const std::string old_part = cut_part();
  const std::string new_log = lines_of(Lines{"11-20-93 X"} + after);
  const struct {
    const char* name;
    std::string log;
    int error_row;
    Lines files_after;
    std::string part_after;
    std::string new_log_after;
  } cases[] = {
      // No date line: the 255 held lines, 6120 bytes, reach the disk when the
      // archive-part file is closed at the end of the log.
      {"archive-part file",
       lines_of(event_lines(300)),
       12,
       {kPartName, "CALLER.LOG"},
       lines_of(event_lines(300)).substr(0, 4096),
       ""},
      // The new log holds 12 + 254 * 12 = 3060 bytes before the third batch,
      // whose 3048 bytes fill the disk.
      {"new log",
       trimmable_log(after),
       6,
       {kPartName, "CALLER.LOG", "CALLER.new"},
       old_part,
       new_log.substr(0, 4096)},
  };
  for (const auto& c : cases) {
    write_file("CALLER.LOG", c.log);
    EXPECT_EQ(run_kesti_on_full_disk({"CALLER.LOG"}, 4096), kExitError) << c.name;
    EXPECT_NE(row(c.error_row).find("Error:  61 "), std::string::npos)
        << c.name << ": " << row(c.error_row);
    EXPECT_EQ(files_in(folder()), c.files_after) << c.name;
    EXPECT_EQ(read_file("CALLER.LOG"), c.log) << c.name;
    EXPECT_EQ(read_file(kPartName), c.part_after) << c.name;
    EXPECT_EQ(read_file("CALLER.new"), c.new_log_after) << c.name;  // "" when not created
    for (const std::string& f : files_in(folder())) fs::remove(in_folder(f));
  }
}

TEST_F(RewriteTest, NewLogInAReadOnlyFolderStopsBeforeAnyLineIsCopied) {
  fs::create_directory(in_folder("logs"));
  const std::string log = trimmable_log({"      Minutes Used: 15"});
  write_file("logs/caller.log", log);
  int status = 0;
  {
    ReadOnlyFolder read_only(in_folder("logs"));
    if (!read_only.ready()) GTEST_SKIP() << "no way to make a folder read-only here";
    status = run_kesti({"LOGS\\CALLER.LOG"});
  }
  EXPECT_EQ(status, kExitError);
  EXPECT_EQ(row(5), row_of("Input file length:  504 "));  // 480 + 24
  EXPECT_TRUE(row(6).starts_with("Error: ")) << row(6);
  EXPECT_EQ(files_in(folder()), (Lines{kPartName, "logs"}));
  EXPECT_EQ(files_in("logs"), Lines{"caller.log"});
  EXPECT_EQ(read_file("logs/caller.log"), log);
  EXPECT_EQ(read_file(kPartName), cut_part());
}

TEST_F(RewriteTest, FailedArchiveWriteLeavesThePartAndTheEarlierArchive) {
  const std::string log = trimmable_log({"      Minutes Used: 15"});
  write_file("CALLER.LOG", log);
  make_zip("CALLER.ZIP", {{"BIG", incompressible_bytes(64 * 1024)}});
  const std::string earlier_archive = read_file("CALLER.ZIP");
  ASSERT_GT(earlier_archive.size(), 64u * 1024);

  // Files may grow to 32 KiB: enough for the logs, not for the new archive.
  // The archiver fails, and the status says the cut part is not archived.
  EXPECT_EQ(run_kesti_and_archiver_on_full_disk({"CALLER.LOG"}, 32 * 1024), kExitNotArchived);

  EXPECT_EQ(files_in(folder()), (Lines{kPartName, "CALLER.LOG", "CALLER.ZIP", "CALLER.new"}));
  EXPECT_EQ(read_file("CALLER.ZIP"), earlier_archive);
  EXPECT_EQ(read_file(kPartName), cut_part());
  EXPECT_EQ(read_file("CALLER.new"), lines_of({"11-20-93 X", "      Minutes Used: 15"}));
  EXPECT_EQ(read_file("CALLER.LOG"), log);
}

// An archiver that fails leaves the screen and the files as after a trim
// whose archiver ran, apart from the archive: the part stays in this folder,
// one line on standard error says so, and the status is 3.
TEST_F(RewriteTest, FailedArchiverEndsWithStatus3AndNamesThePartLeft) {
  const std::string log = trimmable_log({"      Minutes Used: 15"});
  const std::string part = cut_part();
  const std::string damaged = "PK\x03\x04 no more of an archive";
  const struct {
    const char* name;
    const char* stand_in;  // a PKZIP first on PATH; none: the real one
    const char* earlier_archive;
    const char* ending;
  } cases[] = {
      {"exits 1", "#!/bin/sh\nexit 1\n", nullptr, "ended with exit status 1"},
      {"killed", "#!/bin/sh\nkill -KILL $$\n", nullptr, "was ended by signal 9 (Killed)"},
      {"damaged archive", nullptr, damaged.c_str(), "ended with exit status 1"},
  };
  const std::string old_path = environment("PATH");
  for (const auto& c : cases) {
    write_file("CALLER.LOG", log);
    Lines files_after = {kPartName, "CALLER.LOG", "CALLER.new"};
    if (c.stand_in != nullptr) {
      fs::create_directory(in_folder("bin"));
      write_file("bin/PKZIP", c.stand_in);
      fs::permissions(in_folder("bin/PKZIP"), fs::perms::owner_all);
      set_environment("PATH", (folder() / "bin").string() + ":" + old_path);
      files_after.push_back("bin");
    }
    if (c.earlier_archive != nullptr) {
      write_file("CALLER.ZIP", c.earlier_archive);
      files_after.insert(files_after.begin() + 2, "CALLER.ZIP");
    }

    EXPECT_EQ(run_kesti({"CALLER.LOG"}), kExitNotArchived) << c.name;
    set_environment("PATH", old_path);

    EXPECT_EQ(error_output(), "kesti: PKZIP " + std::string(c.ending) + "; the cut part in " +
                                  (folder() / kPartName).string() + " is not confirmed archived\n")
        << c.name;
    EXPECT_EQ(row(4), row_of("1221-10.35 closed.")) << c.name;
    EXPECT_EQ(row(5), row_of("Input file length:  504 ")) << c.name;
    EXPECT_EQ(row(6), row_of("          Reading:  12 ")) << c.name;
    EXPECT_EQ(row(7), row_of("")) << c.name;
    EXPECT_EQ(row(11), row_of("File Status: W")) << c.name;
    EXPECT_EQ(row(12), row_of("")) << c.name;
    EXPECT_EQ(files_in(folder()), files_after) << c.name;
    EXPECT_EQ(read_file("CALLER.LOG"), log) << c.name;
    EXPECT_EQ(read_file(kPartName), part) << c.name;
    EXPECT_EQ(read_file("CALLER.new"), lines_of({"11-20-93 X", "      Minutes Used: 15"}))
        << c.name;
    if (c.earlier_archive != nullptr) {
      EXPECT_EQ(read_file("CALLER.ZIP"), c.earlier_archive) << c.name;
    }
    fs::remove_all(in_folder("bin"));
    for (const std::string& f : files_in(folder())) fs::remove(in_folder(f));
  }
}

// Logs whose names would read as options: the archiver gets its archive with
// "./" in front and files the part like any other.
TEST_F(RewriteTest, LogNamesBeginningWithADashAreArchivedUnderTheirNames) {
  const struct {
    const char* log;
    const char* archive;
    const char* archive_argument;
    Lines files_after;
  } cases[] = {
      {"-x", "-X.ZIP", "./-X.ZIP", {"-X.NEW", "-X.ZIP", "-x"}},
      {"--help", "--HELP.ZIP", "./--HELP.ZIP", {"--HELP.NEW", "--HELP.ZIP", "--help"}},
      {"-caller.log",
       "-CALLER.ZIP",
       "./-CALLER.ZIP",
       {"-CALLER.ZIP", "-CALLER.new", "-caller.log"}},
  };
  const std::string log = trimmable_log({"      Minutes Used: 15"});
  const std::string part = cut_part();
  for (const auto& c : cases) {
    write_file(c.log, log);
    EXPECT_EQ(run_kesti({c.log}), 0) << c.log;
    EXPECT_EQ(error_output(), "") << c.log;
    EXPECT_EQ(trim_run().archive_command, (Lines{"PKZIP", "-m", c.archive_argument, kPartName}))
        << c.log;
    EXPECT_EQ(files_in(folder()), c.files_after) << c.log;
    EXPECT_EQ(read_file(c.log), log) << c.log;
    EXPECT_EQ(read_zip(c.archive), (std::vector<ZipEntry>{{kPartName, part, ZIP_CM_DEFLATE}}))
        << c.log;
    for (const std::string& f : files_in(folder())) fs::remove(in_folder(f));
  }
}

}  // namespace
}  // namespace kesti::testing
