// The board's history read back from kesti's archives: the monthly table and
// the JSON's months worked out by hand on a small archive across a century
// change, entries and archives that are skipped, the state file against a
// rebuild, and a history made by kesti month after month whose totals are
// those of the unbroken logs.
#include "stats/history.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "scan_board.h"
#include "tests/pkzip/zip_test_support.h"
#include "tools/gen-callers/call_generator.h"
#include "trim/trim_driver.h"

namespace norvane::testing {
namespace {

namespace fs = std::filesystem;
using pkzip::testing::make_zip;

const std::string kRule =
    " _____________________________________________________________________________\r\n";
const std::string kFooter = " Statistics by Norvane V1.00\r\n";

// A callers-log record: the text padded with blanks to 62 characters.
std::string record(std::string text) {
  text.resize(62, ' ');
  return text;
}

std::string lines(const std::vector<std::string>& texts) {
  std::string bytes;
  for (const std::string& t : texts) bytes += record(t) + "\r\n";
  return bytes;
}

// Two parts as kesti leaves them, each ending with the line the next one
// begins with, and the live log after them; the years cross from 99 to 00.
const std::string kTrimPoint1 = "01-01-00 (00:10) (1) JOHN SMITH (9600) (N) AKRON, OH";
const std::string kTrimPoint2 = "02-01-00 (09:00) (1) ANN LEE (2400) (G) DAYTON, OH";

std::string part1() {
  return lines({
      "12-30-99 (21:10) (1) JOHN SMITH (2400) (G) AKRON, OH",
      "      Minutes Used: 20",
      "12-30-99 (21:30) (1) JOHN SMITH Off Normally",
      "12-31-99 (22:05) (1) MARY JONES (14400E) (G) BOSTON, MA",
      "      (D) FILE.ZIP  Completed using Z (B)  T/E=0  CPS=1600",
      "      Minutes Used: 45",
      "12-31-99 (22:50) (1) MARY JONES Off Normally",
      kTrimPoint1,
  });
}

std::string part2() {
  return lines({
      kTrimPoint1,
      "      Minutes Used: 5",
      "01-01-00 (00:15) (1) JOHN SMITH Off Normally",
      "01-02-00 (21:00) (1) ANN LEE (2400) (G) DAYTON, OH",
      "      NEW USER",
      "      (U) UP.ZIP  Completed using Z (B)  T/E=0  CPS=200",
      "      Minutes Used: 12",
      "01-02-00 (21:12) (1) ANN LEE Off Normally",
      kTrimPoint2,
  });
}

std::string live_log() {
  return lines({
      kTrimPoint2,
      "      Minutes Used: 7",
      "02-01-00 (09:07) (1) ANN LEE Off Normally",
  });
}

const char* const kEightBulletins[] = {"B1.TXT", "B1.ANS", "B2.TXT", "B2.ANS",   "B3.TXT",
                                       "B3.ANS", "B4.TXT", "B4.ANS", "DOORS.ERR"};

class HistoryTest : public BoardTest {
 protected:
  void write_board() {
    write_lines("CFG.TXT", config_lines("CALLER1", "NONE", "NONE"));
    write_lines("DOORS.LST", {"LORD,Legend"});
    write("CALLER1", live_log());
  }
  void write_settings(const std::string& state = "") {
    std::string text = "HISTORY_PLAIN = HIST.TXT\r\nHISTORY_ANSI = HIST.ANS\r\n";
    if (!state.empty()) text += "HISTORY_STATE = " + state + "\r\n";
    write("LISTS.CFG", text);
  }
  nlohmann::json json(const std::string& name) { return nlohmann::json::parse(read(name)); }
  // The live log `log` in CALLER1, which begins with the lines the state
  // `stored` (in STATE.JSN) counted: the night with the state gives the
  // rebuild's table and leaves `lines` counted, and other figures for the
  // counted lines under a matching check are taken.
  void expect_counted_lines_taken(const HistoryState& stored, const std::string& log,
                                  uint64_t lines) {
    write("CALLER1", log);
    write_settings();
    ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
    const std::string rebuilt = read("HIST.TXT");
    write_settings("STATE.JSN");
    ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
    EXPECT_EQ(read("HIST.TXT"), rebuilt);
    HistoryState left;
    ASSERT_TRUE(read_history_state(read("STATE.JSN"), left));
    ASSERT_EQ(left.live.size(), 1u);
    EXPECT_EQ(left.live[0].lines, lines);
    HistoryState forged = stored;
    forged.live[0].figures.months.at(199503).minutes += 100;
    write("STATE.JSN", history_state_text(forged));
    ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
    EXPECT_NE(read("HIST.TXT"), rebuilt);
  }
  // The stored bytes of the archive at `path` changed where `needle` first
  // stands, so that an entry's CRC no longer matches while the archive's
  // directory stays whole.
  void damage_entry(const std::string& path, const std::string& needle) const {
    std::string bytes = read(path);
    const std::size_t at = bytes.find(needle);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'X';
    write(path, bytes);
  }
};

const std::string kTableHead =
    "\f MONTH BY MONTH -- ALL CALLS ON RECORD\r\n"
    " Month      Calls  Minutes    Avg   New  Downs   Ups Hour  Top Caller\r\n" +
    kRule;

// The months of the hand-made history: the trim-point lines counted once,
// 99 read as 1999 and 00 as 2000; ties of the busiest hour go to the
// earlier hour, ties of the top caller to the name first in order.
const std::string kTable =
    kTableHead +
    " 1999-12        2       65   32.5     0      1     0   21  JOHN SMITH\r\n"
    " 2000-01        2       17    8.5     1      0     1   00  ANN LEE\r\n"
    " 2000-02        1        7    7.0     0      0     0   09  ANN LEE\r\n" +
    kRule +
    " ALL TIME       5       89   17.8     1      1     1   21  ANN LEE\r\n"
    " Most calls in a day:  1 on 12-30-99\r\n"
    " Longest call:         45 minutes, MARY JONES on 12-31-99\r\n"
    " First call on record: 12-30-99 21:10, JOHN SMITH\r\n" +
    kFooter;

const nlohmann::json kMonths = nlohmann::json::parse(R"([
  {"month": "1999-12", "calls": 2, "minutes": 65, "new_users": 0, "downloads": 1, "uploads": 0},
  {"month": "2000-01", "calls": 2, "minutes": 17, "new_users": 1, "downloads": 0, "uploads": 1},
  {"month": "2000-02", "calls": 1, "minutes": 7, "new_users": 0, "downloads": 0, "uploads": 0}
])");

TEST_F(HistoryTest, MonthlyTableAndJsonFromTheArchiveAndTheLiveLog) {
  write_board();
  make_zip(at("CALLER1.ZIP"), {{"1201-04.00", part1()}, {"0101-04.00", part2()}});
  ASSERT_EQ(run_command({"CFG.TXT"}), 0);
  std::vector<std::string> plain_run;
  for (const char* name : kEightBulletins) plain_run.push_back(read(name));

  write_settings();
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "--json", "R.JSON", "CFG.TXT"}), 0);
  EXPECT_EQ(messages_ + error_lines_, "");
  for (std::size_t i = 0; i < plain_run.size(); ++i) {
    EXPECT_EQ(read(kEightBulletins[i]), plain_run[i]) << kEightBulletins[i];
  }
  EXPECT_EQ(read("HIST.TXT"), kTable);
  const std::string ansi = read("HIST.ANS");
  EXPECT_NE(ansi.find("\x1b["), std::string::npos);
  EXPECT_NE(ansi.find(" 2000-01        2       17    8.5     1      0     1   00  ANN LEE\r\n"),
            std::string::npos);
  const nlohmann::json doc = json("R.JSON");
  EXPECT_EQ(doc["months"], kMonths);
  EXPECT_EQ(doc["all_time"],
            nlohmann::json::parse(R"({"calls": 5, "minutes": 89, "first_date": "12-30-99"})"));

  // --history alone gives the JSON the same months, and no table.
  fs::remove(at("HIST.TXT"));
  ASSERT_EQ(run_command({"--history", "--json", "R2.JSON", "CFG.TXT"}), 0);
  EXPECT_EQ(json("R2.JSON")["months"], kMonths);
  EXPECT_FALSE(exists("HIST.TXT"));
  // Without the option the JSON has neither.
  ASSERT_EQ(run_command({"--json", "R3.JSON", "CFG.TXT"}), 0);
  EXPECT_FALSE(json("R3.JSON").contains("months"));
  EXPECT_FALSE(json("R3.JSON").contains("all_time"));
}

TEST_F(HistoryTest, EntriesAndArchivesThatCannotBeUsedAreToldAndSkipped) {
  write_board();
  write_settings();
  const std::string live_only =
      kTableHead + " 2000-02        1        7    7.0     0      0     0   09  ANN LEE\r\n";

  // No archive: no history, nothing told.
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  EXPECT_EQ(error_lines_, "");
  EXPECT_EQ(read("HIST.TXT").substr(0, live_only.size()), live_only);

  // A folder where the archive would be.
  fs::create_directory(at("CALLER1.ZIP"));
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  EXPECT_EQ(error_lines_, "norvane: history: CALLER1.ZIP: a folder, not an archive, skipped\n");
  EXPECT_EQ(read("HIST.TXT").substr(0, live_only.size()), live_only);
  fs::remove(at("CALLER1.ZIP"));

  // A file that is no archive.
  write("CALLER1.ZIP", "not a zip at all");
  error_lines_.clear();
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  EXPECT_NE(error_lines_.find("norvane: history: CALLER1.ZIP: cannot be read as an archive ("),
            std::string::npos)
      << error_lines_;
  EXPECT_EQ(read("HIST.TXT").substr(0, live_only.size()), live_only);

  // A foreign entry among the parts changes nothing.
  make_zip(at("CALLER1.ZIP"),
           {{"1201-04.00", part1()}, {"README.TXT", part2()}, {"0101-04.00", part2()}});
  error_lines_.clear();
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  EXPECT_EQ(error_lines_,
            "norvane: history: CALLER1.ZIP: entry README.TXT is not an archive part, skipped\n");
  EXPECT_EQ(read("HIST.TXT"), kTable);

  // A damaged part is told and left out; the parts around it still count.
  make_zip(at("CALLER1.ZIP"), {{"1201-04.00", part1()}, {"0101-04.00", part2()}});
  damage_entry("CALLER1.ZIP", "UP.ZIP");
  error_lines_.clear();
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  EXPECT_EQ(error_lines_, "norvane: history: CALLER1.ZIP: entry 0101-04.00 is damaged, skipped\n");
  // December as before; January lost with its part, but the trim-point call
  // part 1 ended with stands alone; February from the live log.
  const std::string table = read("HIST.TXT");
  EXPECT_NE(table.find(" 1999-12        2       65   32.5     0      1     0   21  JOHN SMITH\r\n"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find(" 2000-01        1        0    0.0     0      0     0   00  JOHN SMITH\r\n"),
            std::string::npos)
      << table;
}

// An archive the host cannot open, or opens and cannot read, is told on
// standard error and skipped: the history is the live log's alone, and the
// run's other outputs are as without the history.
TEST_F(HistoryTest, ArchiveTheHostCannotReadIsToldAndSkipped) {
  write_board();
  write_settings();
  make_zip(at("CALLER1.ZIP"), {{"1201-04.00", part1()}, {"0101-04.00", part2()}});
  ASSERT_EQ(run_command({"CFG.TXT"}), 0);
  std::vector<std::string> plain_run;
  for (const char* name : kEightBulletins) plain_run.push_back(read(name));
  const std::string live_only =
      kTableHead + " 2000-02        1        7    7.0     0      0     0   09  ANN LEE\r\n";
  const struct {
    const char* name;
    int open_error;
    int read_error;
    std::string problem;  // libzip's text for the failure
  } cases[] = {
      {"open", EACCES, 0, std::string("Can't open file: ") + std::strerror(EACCES)},
      {"read", 0, EIO, std::string("Read error: ") + std::strerror(EIO)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_faults_ = [&](test_support::FaultHost& host) {
      host.fail_reading(at("CALLER1.ZIP").string(), c.open_error, c.read_error);
    };
    fs::remove(at("HIST.TXT"));
    error_lines_.clear();
    ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
    EXPECT_EQ(error_lines_, "norvane: history: CALLER1.ZIP: cannot be read as an archive (" +
                                c.problem + "), skipped\n");
    EXPECT_EQ(read("HIST.TXT").substr(0, live_only.size()), live_only);
    for (std::size_t i = 0; i < plain_run.size(); ++i) {
      EXPECT_EQ(read(kEightBulletins[i]), plain_run[i]) << kEightBulletins[i];
    }
  }
}

TEST_F(HistoryTest, StateFileSparesTheReadPartsAndEqualsARebuild) {
  write_board();
  make_zip(at("CALLER1.ZIP"), {{"1201-04.00", part1()}});
  write_settings("STATE.JSN");
  write("CALLER1", part2() + live_log().substr(record(kTrimPoint2).size() + 2));
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  ASSERT_TRUE(exists("STATE.JSN"));

  // A month later kesti has added the second part and cut the live log.
  {
    int error = 0;
    zip_t* archive = zip_open(at("CALLER1.ZIP").c_str(), 0, &error);
    ASSERT_NE(archive, nullptr);
    const std::string data = part2();
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    const zip_int64_t index = zip_file_add(archive, "0101-04.00", source, 0);
    ASSERT_GE(index, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    ASSERT_EQ(zip_close(archive), 0);
  }
  write("CALLER1", live_log());
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  EXPECT_EQ(read("HIST.TXT"), kTable);
  const std::string kept = read("STATE.JSN");

  // A rebuild from the archive alone gives the same state.
  write_settings("FRESH.JSN");
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  EXPECT_EQ(read("FRESH.JSN"), kept);
  HistoryState stored;
  ASSERT_TRUE(read_history_state(kept, stored));
  ASSERT_EQ(stored.archives.size(), 1u);
  EXPECT_EQ(stored.archives[0].entries.size(), 2u);
  EXPECT_EQ(history_state_text(stored), kept);

  // With the state in place a part is not read again: its bytes may even be
  // damaged now without a word.
  damage_entry("CALLER1.ZIP", "UP.ZIP");
  write_settings("STATE.JSN");
  error_lines_.clear();
  struct stat before;
  ASSERT_EQ(stat(at("STATE.JSN").c_str(), &before), 0);
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  EXPECT_EQ(error_lines_, "");
  EXPECT_EQ(read("HIST.TXT"), kTable);
  // Nothing new: the state file is left as it was, not made again.
  struct stat after;
  ASSERT_EQ(stat(at("STATE.JSN").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(read("STATE.JSN"), kept);

  // A damaged state file is not trusted: told, and rebuilt.
  write("STATE.JSN", kept.substr(0, kept.size() / 2));
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  EXPECT_NE(error_lines_.find("is damaged or of another version; rebuilt from the archives"),
            std::string::npos)
      << error_lines_;
  EXPECT_NE(error_lines_.find("entry 0101-04.00 is damaged, skipped"), std::string::npos);
}

TEST(HistoryNames, ArchivePartsAndArchiveNames) {
  for (const char* name : {"1221-10.35", "0101-00.00", "1221-10.35.1", "1221-10.35.12"}) {
    EXPECT_TRUE(is_archive_part_name(name)) << name;
  }
  for (const char* name : {"README.TXT", "1221-10.3", "1221-10.35.", "1221-10.35x", "1221_10.35",
                           "1221-10.35.1a", "CALLER1.ZIP"}) {
    EXPECT_FALSE(is_archive_part_name(name)) << name;
  }
  EXPECT_EQ(archive_name("C:\\BBS\\CALLER.LOG"), "C:\\BBS\\CALLER.ZIP");
  EXPECT_EQ(archive_name("C:\\BBS\\CALLER1"), "C:\\BBS\\CALLER1.ZIP");
  EXPECT_EQ(archive_name(".LOG"), ".LOG.ZIP");
}

// Caller tables summed: every name once, in name order, its calls the sum
// of both tables'; names only one table holds at either end or between.
TEST(HistoryFigures, CallerTablesSumByNameInNameOrder) {
  using Calls = std::vector<std::pair<std::string, uint64_t>>;
  const auto table = [](const Calls& calls) {
    CallerTable t;
    for (const auto& [name, n] : calls) t.add(name, n);
    return t;
  };
  struct Case {
    Calls to, from, sum;
  };
  const Case cases[] = {
      {{}, {{"B", 2}, {"A", 1}}, {{"A", 1}, {"B", 2}}},
      {{{"B", 2}}, {}, {{"B", 2}}},
      {{{"A", 1}, {"C", 3}}, {{"A", 4}, {"C", 1}}, {{"A", 5}, {"C", 4}}},
      {{{"B", 1}, {"D", 1}},
       {{"A", 2}, {"C", 2}, {"E", 2}},
       {{"A", 2}, {"B", 1}, {"C", 2}, {"D", 1}, {"E", 2}}},
      {{{"B", 1}, {"C", 1}},
       {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}},
       {{"A", 1}, {"B", 2}, {"C", 2}, {"D", 1}}},
      {{{"JOHN SMITH", 1}, {"MARY JONES", 2}},
       {{"JOHN", 1}, {"MARY JONES", 1}, {"Mary", 1}},
       {{"JOHN", 1}, {"JOHN SMITH", 1}, {"MARY JONES", 3}, {"Mary", 1}}},
      // Names alike in their first eight bytes and beyond; bytes above 127
      // after all others.
      {{{"JOHN SMITHERS", 1}, {"JOHN SMI", 1}, {"JOHN SMITH", 2}},
       {{"JOHN SMITH", 1}, {"\x90RIC", 1}, {"JOHN SMIT", 1}, {"ZED", 1}, {"JOHN SM", 1}},
       {{"JOHN SM", 1},
        {"JOHN SMI", 1},
        {"JOHN SMIT", 1},
        {"JOHN SMITH", 3},
        {"JOHN SMITHERS", 1},
        {"ZED", 1},
        {"\x90RIC", 1}}},
  };
  for (const Case& c : cases) {
    CallerTable sum = table(c.to);
    sum.merge(table(c.from));
    EXPECT_EQ(Calls(sum.begin(), sum.end()), c.sum);
  }
  // A state's names come in name order; one that does not is refused.
  CallerTable read;
  EXPECT_TRUE(read.append("A", 1));
  EXPECT_TRUE(read.append("B", 1));
  EXPECT_FALSE(read.append("B", 1));
  EXPECT_FALSE(read.append("AB", 1));
  EXPECT_TRUE(read.append("JOHN SMITH", 1));
  EXPECT_TRUE(read.append("JOHN SMITHERS", 1));
  EXPECT_FALSE(read.append("JOHN SMITH", 1));
  EXPECT_FALSE(read.append("JOHN SMIT", 1));
  EXPECT_EQ(Calls(read.begin(), read.end()),
            (Calls{{"A", 1}, {"B", 1}, {"JOHN SMITH", 1}, {"JOHN SMITHERS", 1}}));
}

TEST(HistoryState, TextsOfAnyByteReadBackAndForeignStatesAreRefused) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  ASSERT_TRUE(unescaped_text(escaped_text(all), back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(escaped_text("A%B\x81"), "A%25B%81");
  for (const char* bad : {"%", "%4", "%4g", "\x81"}) EXPECT_FALSE(unescaped_text(bad, back)) << bad;

  HistoryState state;
  EXPECT_FALSE(read_history_state("", state));
  EXPECT_FALSE(read_history_state(R"({"format":"norvane-history-state","version":0})", state));
  EXPECT_FALSE(read_history_state(R"({"format":"other","version":1,"archives":[]})", state));
  const std::string empty = history_state_text(HistoryState{});
  EXPECT_TRUE(read_history_state(empty, state));
  EXPECT_EQ(state, HistoryState{});
}

// A live log with a call dated back into a month the state has closed (the
// board's clock set back): the month's callers count as a whole again, so
// MARY JONES's second call makes her the month's top caller and 12-31-99 the
// busiest day, as if no state file were there.
// A byte that does not stand for itself anywhere in a text of any length
// makes it no plain text; read as one it is refused. Names of callers that
// need escapes read back from a state as they were.
TEST(HistoryState, BytesThatNeedAnEscapeAreFoundAnywhereInAText) {
  for (std::size_t n = 1; n <= 24; ++n) {
    const std::string plain(n, 'M');
    EXPECT_TRUE(plain_escaped_text(plain)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      std::string ends = plain;
      ends[at] = ' ';
      ends[n - 1 - at] = '~';
      EXPECT_TRUE(plain_escaped_text(ends)) << n << " " << at;
      for (const int b : {0, 9, 31, int{'%'}, 127, 128, 255}) {
        std::string text = plain;
        text[at] = static_cast<char>(b);
        std::string back;
        EXPECT_FALSE(plain_escaped_text(text)) << n << " " << at << " " << b;
        EXPECT_FALSE(unescaped_text(text, back)) << n << " " << at << " " << b;
      }
    }
  }
  HistoryState state;
  MonthFigures& month = state.figures.months[202601];
  month.calls = 4;
  for (const char* name : {"%", "A\tB", "ANN LEE", "\x90RIC", "\xFF"}) {
    state.figures.callers.add(name, 2);
    month.callers.add(name, 1);
  }
  HistoryState back;
  ASSERT_TRUE(read_history_state(history_state_text(state), back));
  EXPECT_EQ(back, state);
}

TEST_F(HistoryTest, LiveCallsInAMonthTheStateClosedCountWithAllItsCallers) {
  write_board();
  make_zip(at("CALLER1.ZIP"), {{"1201-04.00", part1()}, {"0101-04.00", part2()}});
  write_settings("STATE.JSN");
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  ASSERT_EQ(read("HIST.TXT"), kTable);
  const std::string kept = read("STATE.JSN");
  HistoryState stored;
  ASSERT_TRUE(read_history_state(kept, stored));
  ASSERT_TRUE(stored.figures.months.at(199912).closed);

  write("CALLER1", live_log() + lines({"12-31-99 (23:00) (1) MARY JONES (2400) (G) BOSTON, MA",
                                       "      Minutes Used: 10",
                                       "12-31-99 (23:10) (1) MARY JONES Off Normally"}));
  error_lines_.clear();
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  EXPECT_EQ(error_lines_, "");
  EXPECT_EQ(read("HIST.TXT"),
            kTableHead +
                " 1999-12        3       75   25.0     0      1     0   21  MARY JONES\r\n"
                " 2000-01        2       17    8.5     1      0     1   00  ANN LEE\r\n"
                " 2000-02        1        7    7.0     0      0     0   09  ANN LEE\r\n" +
                kRule +
                " ALL TIME       6       99   16.5     1      1     1   21  ANN LEE\r\n"
                " Most calls in a day:  2 on 12-31-99\r\n"
                " Longest call:         45 minutes, MARY JONES on 12-31-99\r\n"
                " First call on record: 12-30-99 21:10, JOHN SMITH\r\n" +
                kFooter);
  // The archives' part of the state is as before.
  HistoryState left;
  ASSERT_TRUE(read_history_state(read("STATE.JSN"), left));
  EXPECT_EQ(left.archives, stored.archives);
  EXPECT_EQ(left.figures, stored.figures);
}

// The state keeps what the live log's lines gave, to spare a night reading
// them as calls again; they are hashed anew every night and taken only when
// they are the same lines. Whatever happened to the log, a night with the
// state gives a rebuild's figures.
TEST_F(HistoryTest, LiveLinesCountedBeforeAreTakenOnlyWhenTheyAreTheSame) {
  write_board();
  make_zip(at("CALLER1.ZIP"), {{"1201-04.00", part1()}, {"0101-04.00", part2()}});
  write_settings("STATE.JSN");
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  const std::string kept = read("STATE.JSN");
  HistoryState stored;
  ASSERT_TRUE(read_history_state(kept, stored));
  ASSERT_EQ(stored.live.size(), 1u);
  EXPECT_EQ(stored.live[0].lines, 3u);

  const std::string base = live_log();
  const std::string later_call =
      lines({"02-02-00 (10:00) (1) ANN LEE (2400) (G) DAYTON, OH", "      Minutes Used: 5",
             "02-02-00 (10:05) (1) ANN LEE Off Normally"});
  std::string edited = base;
  edited.replace(edited.find("Minutes Used: 7"), 15, "Minutes Used: 9");
  // The same state with other figures for the live lines, under a check
  // that matches: its figures show where the stored ones are taken.
  HistoryState forged = stored;
  forged.live[0].figures.months.at(200002).minutes += 100;
  const std::string forged_text = history_state_text(forged);

  struct Night {
    const char* what;
    std::string log;
    bool taken;           // the stored figures of the live lines are taken
    uint64_t lines_kept;  // the live lines the state then counts; 0: none
  };
  const Night nights[] = {
      {"a line of the counted ones edited", edited, false, 3},
      {"a call added after them", base + later_call, true, 6},
      {"a caller on line when the night runs", base + record(kTrimPoint2) + "\r\n", true, 3},
      {"cut short", base.substr(0, base.size() - 66), false, 0},
      {"cut by kesti, another first line", later_call, false, 3},
  };
  for (const Night& night : nights) {
    SCOPED_TRACE(night.what);
    write("CALLER1", night.log);
    write_settings();
    ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "--json", "R.JSON", "CFG.TXT"}), 0);
    const std::string rebuilt = read("HIST.TXT");
    const nlohmann::json rebuilt_json = json("R.JSON");
    write("STATE.JSN", kept);
    write_settings("STATE.JSN");
    error_lines_.clear();
    ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "--json", "R.JSON", "CFG.TXT"}), 0);
    EXPECT_EQ(error_lines_, "");
    EXPECT_EQ(read("HIST.TXT"), rebuilt);
    EXPECT_EQ(json("R.JSON")["months"], rebuilt_json["months"]);
    EXPECT_EQ(json("R.JSON")["all_time"], rebuilt_json["all_time"]);
    HistoryState left;
    ASSERT_TRUE(read_history_state(read("STATE.JSN"), left));
    EXPECT_EQ(left.live.empty() ? 0 : left.live[0].lines, night.lines_kept);

    write("STATE.JSN", forged_text);
    ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
    EXPECT_EQ(read("HIST.TXT") != rebuilt, night.taken);
  }
  // The edited minutes count, not those the state kept for that line.
  write("CALLER1", edited);
  write("STATE.JSN", kept);
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  EXPECT_EQ(read("HIST.TXT"),
            kTableHead +
                " 1999-12        2       65   32.5     0      1     0   21  JOHN SMITH\r\n"
                " 2000-01        2       17    8.5     1      0     1   00  ANN LEE\r\n"
                " 2000-02        1        9    9.0     0      0     0   09  ANN LEE\r\n" +
                kRule +
                " ALL TIME       5       91   18.2     1      1     1   21  ANN LEE\r\n"
                " Most calls in a day:  1 on 12-30-99\r\n"
                " Longest call:         45 minutes, MARY JONES on 12-31-99\r\n"
                " First call on record: 12-30-99 21:10, JOHN SMITH\r\n" +
                kFooter);
}

// A generated live log of many buffers, grown by a day since the state was
// left: the lines counted then are met again across the buffers' ends, read
// in runs and line by line, and their figures are taken.
TEST_F(HistoryTest, LiveLinesCountedAcrossTheLogsBuffersAreMetAgain) {
  gencallers::GeneratorOptions o;
  o.seed = 21;
  o.last_day = {1995, 3, 31};
  o.days = 31;
  o.calls_per_day = 60;
  gencallers::CallGenerator generator(o);
  std::string log;
  while (generator.next_call(log)) {
  }
  ASSERT_GT(log.size(), 3u * 256 * 1024);  // the log's buffer holds 256 KiB
  // The night before: up to the last call ended before 03-31-95.
  const std::size_t last_day = log.find("\r\n03-31-95 (");
  ASSERT_NE(last_day, std::string::npos);
  const std::size_t cut = log.rfind("\r\n*", last_day);
  ASSERT_NE(cut, std::string::npos);
  const std::string yesterday = log.substr(0, log.find("\r\n", cut + 2) + 2);
  write_lines("CFG.TXT", config_lines("CALLER1", "NONE", "NONE"));
  write_lines("DOORS.LST", {"LORD,Legend"});
  write("CALLER1", yesterday);
  write_settings("STATE.JSN");
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  HistoryState stored;
  ASSERT_TRUE(read_history_state(read("STATE.JSN"), stored));
  ASSERT_EQ(stored.live.size(), 1u);
  const auto lines_of = [](const std::string& text) {
    return static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n'));
  };
  EXPECT_EQ(stored.live[0].lines, lines_of(yesterday));

  expect_counted_lines_taken(stored, log, lines_of(log));
}

// Live logs of 64-byte lines, 4096 of which fill the log's buffer of 256 KiB:
// the lines the state counted end before, at and after the buffer's end, in
// its first lines and two buffers on; each time they are met again and the
// stored figures are taken, and the figures are those of a rebuild.
TEST_F(HistoryTest, LiveLinesCountedEndingAnywhereInTheBufferAreMetAgain) {
  write_lines("CFG.TXT", config_lines("CALLER1", "NONE", "NONE"));
  write_lines("DOORS.LST", {"LORD,Legend"});
  // `count` lines: a note or two, then three-line calls on `date`.
  const auto log_of = [](uint64_t count, const std::string& date) {
    std::string log;
    for (uint64_t k = 0; k < count % 3; ++k)
      log += record("      Note " + std::to_string(k)) + "\r\n";
    for (uint64_t k = 0; k < count / 3; ++k) {
      log += record(date + " (10:00) (1) ANN LEE (2400) (G) DAYTON, OH") + "\r\n";
      log += record("      Minutes Used: 5") + "\r\n";
      log += record(date + " (10:05) (1) ANN LEE Off Normally") + "\r\n";
    }
    return log;
  };
  const std::string next_day = log_of(30, "03-02-95");
  for (const uint64_t counted : {3u, 4u, 5u, 4094u, 4095u, 4096u, 4097u, 4098u, 9000u}) {
    SCOPED_TRACE(counted);
    const std::string yesterday = log_of(counted, "03-01-95");
    ASSERT_EQ(yesterday.size(), counted * 64);
    write("CALLER1", yesterday);
    write_settings("STATE.JSN");
    fs::remove(at("STATE.JSN"));
    ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
    HistoryState stored;
    ASSERT_TRUE(read_history_state(read("STATE.JSN"), stored));
    ASSERT_EQ(stored.live.size(), 1u);
    EXPECT_EQ(stored.live[0].lines, counted);

    ASSERT_NO_FATAL_FAILURE(expect_counted_lines_taken(stored, yesterday + next_day, counted + 30));
  }
}

// A state file edited or cut short keeps its names, sizes and CRCs, but its
// check no longer matches: it is told, the figures come from the archive
// again, and the state left is a rebuild's.
TEST_F(HistoryTest, EditedStateFileIsRebuiltNeverTrusted) {
  write_board();
  make_zip(at("CALLER1.ZIP"), {{"1201-04.00", part1()}, {"0101-04.00", part2()}});
  write("CALLER1", live_log());
  write_settings("STATE.JSN");
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  ASSERT_EQ(read("HIST.TXT"), kTable);
  const std::string kept = read("STATE.JSN");

  struct Edit {
    const char* what;
    std::string from, to;
  };
  const Edit edits[] = {
      {"a month's calls", "month\t199912\t2\t", "month\t199912\t3\t"},
      {"a caller's calls of all time", "caller\tJOHN SMITH\t", "caller\tJOHN SMITH\t1"},
      {"the check", "check\t", "check\t0"},
      {"the last bytes cut off", "\n", ""},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    std::string edited = kept;
    // The cut takes the last line end, every other edit the first match.
    const std::size_t at = e.to.empty() ? edited.rfind(e.from) : edited.find(e.from);
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, e.from.size(), e.to);
    if (e.to == "check\t0") edited.erase(edited.size() - 2, 1);  // the check keeps its length
    write("STATE.JSN", edited);
    error_lines_.clear();
    ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
    EXPECT_NE(error_lines_.find("is damaged or of another version; rebuilt from the archives"),
              std::string::npos)
        << error_lines_;
    EXPECT_EQ(read("HIST.TXT"), kTable);
    EXPECT_EQ(read("STATE.JSN"), kept);
  }
}

TEST_F(HistoryTest, AllTimeListsTakeTheArchivesAndNamesKeptOffStayOffTheTopCallers) {
  write_board();
  make_zip(at("CALLER1.ZIP"), {{"1201-04.00", part1()}, {"0101-04.00", part2()}});
  write("LISTS.CFG",
        "EXCLUDE = ann lee\r\n"
        "HISTORY_PLAIN = HIST.TXT\r\nHISTORY_ANSI = HIST.ANS\r\n"
        "TOP_CALLERS_PLAIN = TC.TXT\r\nTOP_CALLERS_ANSI = TC.ANS\r\n"
        "TOP_CALLERS_PERIOD = all time\r\n"
        "TOP_MINUTES_PLAIN = TM.TXT\r\nTOP_MINUTES_ANSI = TM.ANS\r\n");
  ASSERT_EQ(run_command({"--lists", "LISTS.CFG", "CFG.TXT"}), 0);
  EXPECT_EQ(messages_ + error_lines_, "");
  // Of all time: JOHN SMITH's two calls (20 and 5 minutes) before MARY
  // JONES's one; ANN LEE kept off.
  EXPECT_EQ(read("TC.TXT"),
            "\f TOP CALLERS BY CALLS -- ALL TIME\r\n"
            " Rank  Name                           Calls    Minutes\r\n" +
                kRule +
                "   1.  JOHN SMITH                         2         25\r\n"
                "   2.  MARY JONES                         1         45\r\n" +
                kFooter);
  // The logs alone: only ANN LEE called, and she is kept off.
  EXPECT_EQ(read("TM.TXT"),
            "\f TOP CALLERS BY MINUTES -- ALL CALLS\r\n"
            " Rank  Name                         Minutes      Calls\r\n" +
                kRule + " No calls in this period.\r\n" + kFooter);
  const std::string table = read("HIST.TXT");
  for (const char* row :
       {" 2000-01        2       17    8.5     1      0     1   00  JOHN SMITH\r\n",
        " 2000-02        1        7    7.0     0      0     0   09  \r\n",
        " ALL TIME       5       89   17.8     1      1     1   21  JOHN SMITH\r\n"}) {
    EXPECT_NE(table.find(row), std::string::npos) << row << table;
  }
}

// Kesti run month after month over generated logs, the new log put in place
// of the old each time, as the nightly job does.
class KestiHistoryTest : public BoardTest {};

TEST_F(KestiHistoryTest, TotalsOfTheTrimmedBoardAreThoseOfTheUnbrokenLogs) {
  // Two nodes, 01-01-1995 to 06-30-1995.
  const gencallers::CivilDate last{1995, 6, 30};
  std::vector<std::string> unbroken;
  for (int node = 1; node <= 2; ++node) {
    gencallers::GeneratorOptions o;
    o.node = node;
    o.seed = static_cast<uint64_t>(node) * 7;
    o.last_day = last;
    o.days = 181;
    o.calls_per_day = 10;
    gencallers::CallGenerator generator(o);
    std::string log;
    while (generator.next_call(log)) {
    }
    unbroken.push_back(log);
  }
  write_lines("CFG.TXT", config_lines("CALLER1.LOG", "CALLER2.LOG", "NONE"));
  write_lines("DOORS.LST", {"LORD,Legend"});
  write("CALLER1.LOG", unbroken[0]);
  write("CALLER2.LOG", unbroken[1]);
  ASSERT_EQ(run_command({"--history", "--json", "WHOLE.JSON", "CFG.TXT"}), 0);
  const nlohmann::json whole = nlohmann::json::parse(read("WHOLE.JSON"));
  ASSERT_EQ(whole["months"].size(), 6u);

  // The logs as they grew: each run of kesti sees the lines up to the night
  // before its day; what it leaves as the new log grows by the next month.
  const char* const kRunDays[] = {"02-15-1995", "03-15-1995", "04-15-1995", "05-15-1995",
                                  "06-15-1995"};
  std::vector<std::string> live(2);
  std::vector<std::size_t> taken(2, 0);
  write("NIGHT.CFG", "HISTORY = YES\r\nHISTORY_STATE = NIGHT.JSN\r\n");
  const char* path = std::getenv("PATH");
  const std::string search = std::string(TEST_BINARY_DIR "/bin:") + (path ? path : "");
  for (const char* day : kRunDays) {
    const int month = (day[0] - '0') * 10 + (day[1] - '0');
    const std::string date = std::string(day).substr(0, 6) + "95";
    for (int n = 0; n < 2; ++n) {
      // Lines up to the first dated line of the run day.
      const std::size_t end = unbroken[n].find("\r\n" + date);
      ASSERT_NE(end, std::string::npos) << date;
      live[n] += unbroken[n].substr(taken[n], end + 2 - taken[n]);
      taken[n] = end + 2;
      const std::string name = "CALLER" + std::to_string(n + 1);
      write(name + ".LOG", live[n]);
      textrt::RuntimeOptions o;
      o.arguments = {name + ".LOG"};
      o.module_name = kesti::kModuleName;
      o.clock =
          std::make_shared<textrt::FixedClock>(textrt::ClockReading{1995, month, 15, 4, n, 0, 0});
      o.environment = [&search](const char* variable) -> const char* {
        return std::string_view(variable) == "PATH" ? search.c_str() : std::getenv(variable);
      };
      o.output = [](std::string_view) {};
      o.error_output = [](std::string_view) {};
      o.terminal = false;
      o.real_pauses = false;
      o.host = run_host();
      ASSERT_EQ(kesti::run_kesti(std::move(o)), 0);
      ASSERT_TRUE(exists(name + ".new")) << name << " on " << day;
      live[n] = read(name + ".new");
      fs::remove(at(name + ".new"));
      write(name + ".LOG", live[n]);
    }
    // The night's statistics, which keep the state of the parts read.
    ASSERT_EQ(run_command({"--lists", "NIGHT.CFG", "--json", "NIGHT.JSON", "CFG.TXT"}), 0);
    EXPECT_EQ(messages_ + error_lines_, "");
  }
  for (int n = 0; n < 2; ++n) {
    live[n] += unbroken[n].substr(taken[n]);
    write("CALLER" + std::to_string(n + 1) + ".LOG", live[n]);
    EXPECT_EQ(pkzip::testing::read_zip(at("CALLER" + std::to_string(n + 1) + ".ZIP")).size(), 5u);
  }
  ASSERT_EQ(run_command({"--history", "--json", "TRIMMED.JSON", "CFG.TXT"}), 0);
  EXPECT_EQ(error_lines_, "");
  const nlohmann::json trimmed = nlohmann::json::parse(read("TRIMMED.JSON"));
  EXPECT_EQ(trimmed["months"], whole["months"]);
  EXPECT_EQ(trimmed["all_time"], whole["all_time"]);
  // The last night's run took the parts of the months before from its state;
  // its figures are those of a rebuild, and so is the state it leaves.
  ASSERT_EQ(run_command({"--lists", "NIGHT.CFG", "--json", "NIGHT.JSON", "CFG.TXT"}), 0);
  EXPECT_EQ(nlohmann::json::parse(read("NIGHT.JSON"))["months"], whole["months"]);
  write("FRESH.CFG", "HISTORY = YES\r\nHISTORY_STATE = FRESH.JSN\r\n");
  ASSERT_EQ(run_command({"--lists", "FRESH.CFG", "CFG.TXT"}), 0);
  EXPECT_EQ(read("FRESH.JSN"), read("NIGHT.JSN"));
  // The live logs alone hold only the last month and a half.
  EXPECT_LT(trimmed["calls_per_node"][0].get<int>(), whole["calls_per_node"][0].get<int>());
}

// The live lines' hash, by every vector form this processor has, in pieces
// that cut across the forms' 64-byte stripes and 1,024-byte blocks: each
// equals the library's portable hash of the whole.
TEST(LiveHashTest, EveryFormGivesThePortableHash) {
  std::string bytes(70000, '\0');
  uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  for (const std::size_t size :
       {0, 1, 15, 16, 17, 63, 64, 65, 128, 129, 240, 241, 1023, 1024, 1025, 4095, 70000}) {
    const std::string_view text(bytes.data(), size);
    const uint64_t expected = XXH3_64bits(text.data(), text.size());
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{64},
                                    std::size_t{257}, std::size_t{4096}, size + 1}) {
      const std::vector<uint64_t> hashes = live_hash_by_each_form(text, piece);
      ASSERT_FALSE(hashes.empty());
      for (std::size_t form = 0; form < hashes.size(); ++form) {
        EXPECT_EQ(hashes[form], expected)
            << "form " << form << ", " << size << " bytes in pieces of " << piece;
      }
    }
  }
}

}  // namespace
}  // namespace norvane::testing
