#include "stats/json_report.h"

#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scan_board.h"

namespace norvane::testing {
namespace {

// Read back in file order, so the order of the keys is checked too.
using json = nlohmann::ordered_json;

// Three nodes of a few calls each; every count below is worked out from the
// lines by hand.
class JsonReportTest : public BoardTest {
 protected:
  void write_board() {
    write_lines("CFG.TXT", config_lines("NODE1.LOG", "NODE2.LOG", "NODE3.LOG"));
    // The third name holds an ESC, the fourth byte 142 (A with diaeresis).
    write_lines("DOORS.LST", {"LORD,x", "TW2002,x", "ESC\x1b[31mRED,x", "K\x8eNIG,x"});
    write_lines("NODE1.LOG", {
                                 "09-06-93 (12:32) (1) RAY COOK (2400) (G) JACKSON, TN",
                                 "      Bulletin Read: 3",
                                 "      (D) GAME.ZIP  Completed using Z (B)  T/E=1  CPS=228",
                                 "      Opened Door (LORD) at 12:40",
                                 "      Minutes Used: 2.5",
                                 "09-06-93 (12:45) (1) RAY COOK Off Abnormally",
                             });
    write_lines("NODE2.LOG", {
                                 "09-07-93 (07:05) (2) ANN LEE (9600) (G) AUSTIN, TX",
                                 "      Message Left: 12345",
                                 "      (U) NEW.ZIP  Completed using z (B)  T/E=1  CPS=1010",
                                 "      Opened Door (CHESS) at 07:10",
                                 "      Minutes Used: 10",
                             });
    write_lines("NODE3.LOG", {
                                 "09-08-93 (23:59) (3) BOB RAY (1200) (N) DALLAS",
                                 "      (D) SLOW.TXT  Completed using P (B)  T/E=1  CPS=0.1",
                                 "      Comment Left: 5",
                                 "      NEW USER",
                                 "      Node CHAT entered at 23:59",
                                 "      Operator Paged at 23:58",
                                 "09-08-93 (00:10) (3) CAL (300) (G) X",
                                 "      Opened Door (HIDDEN) at 00:11",
                                 "      Opened Door (LORD) at 00:12",
                             });
  }
};

TEST_F(JsonReportTest, HoldsEveryCountOfTheRun) {
  write_board();
  ASSERT_EQ(run_command({"--json", "STATS.JSON", "CFG.TXT"}), 0) << messages_;
  EXPECT_EQ(messages_, "");
  const std::string bytes = read("STATS.JSON");
  const json doc = json::parse(bytes);

  EXPECT_EQ(doc["format"], 1);
  EXPECT_EQ(doc["program"], "norvane 1.00");
  EXPECT_EQ(doc["first_log_date"], "09-06-93");
  EXPECT_EQ(doc["report_date"], "12-21-93");

  const std::vector<std::tuple<const char*, const char*, int>> listing = {
      {"total_calls", "Total Calls", 3},
      {"minutes_average", "Average Mins/Call", 6},  // 12.5 minutes over 2 calls, rounded down
      {"calls_300", "300 Baud Calls", 1},
      {"calls_1200", "1200 Baud Calls", 1},
      {"calls_2400", "2400 Baud Calls", 1},
      {"calls_9600", "9600+ Baud Calls", 1},
      {"messages_left", "Messages Left", 1},
      {"doors_entered", "Live Doors Run", 3},  // four door lines, one of them excluded
      {"sysop_paged", "Sysop Paged", 1},
      {"ansi_selected", "Ansi Selected", 3},
      {"bulletins_read", "Bulletins Read", 1},
      {"downloads", "Downloads", 2},
      {"uploads", "Uploads", 1},
      {"abnormal_logoffs", "Abnormal Logoffs", 1},
      {"comments_left", "Comments Left", 1},
      {"new_users", "New Users", 1},
      {"node_chats", "Node Chat Entered", 1},
  };
  ASSERT_EQ(doc["listing"].size(), listing.size());
  auto row = doc["listing"].begin();
  for (const auto& [name, label, count] : listing) {
    EXPECT_EQ(row.key(), name);
    EXPECT_EQ((*row)["label"], std::string(label)) << name;
    EXPECT_EQ((*row)["count"], count) << name;
    ++row;
  }
  EXPECT_EQ(doc["minutes_total"], 12.5);
  EXPECT_EQ(doc["lines_read"], 20);

  std::vector<int> hours(24, 0);
  hours[7] = 1;
  hours[12] = 1;
  hours[23] = 1;
  EXPECT_EQ(doc["calls_per_hour"], json(hours));

  EXPECT_EQ(doc["doors"],
            json::parse(R"([{"name": "LORD", "uses": 2}, {"name": "TW2002", "uses": 0},
      {"name": "ESC\u001b[31mRED", "uses": 0}, {"name": "KÄNIG", "uses": 0}])"));

  EXPECT_EQ(doc["transfer_seen"], 1);
  EXPECT_EQ(doc["transfers"], json::parse(R"([
      {"class": 1200, "max": 0.1, "count": 1, "sum": 0.1, "average": 0},
      {"class": 2400, "max": 228, "count": 1, "sum": 228, "average": 228},
      {"class": 9600, "max": 1010, "count": 1, "sum": 1010, "average": 1010},
      {"class": 14400, "max": 1010, "count": 0, "sum": 0, "average": 0}])"));
  EXPECT_EQ(doc["calls_per_node"], json::parse("[1, 1, 1]"));
  EXPECT_EQ(doc["error_count"], 0);
  EXPECT_EQ(doc["exit_status"], 0);
  EXPECT_EQ(doc["bulletins"], json::parse(R"([
      {"kind": "listing", "copy": "plain", "path": "B1.TXT"},
      {"kind": "hour_graph", "copy": "plain", "path": "B2.TXT"},
      {"kind": "door_graph", "copy": "plain", "path": "B3.TXT"},
      {"kind": "transfer_summary", "copy": "plain", "path": "B4.TXT"},
      {"kind": "listing", "copy": "ansi", "path": "B1.ANS"},
      {"kind": "hour_graph", "copy": "ansi", "path": "B2.ANS"},
      {"kind": "door_graph", "copy": "ansi", "path": "B3.ANS"},
      {"kind": "transfer_summary", "copy": "ansi", "path": "B4.ANS"}])"));

  // Whole values are integers and a Single its shortest decimal, not the
  // digits of the double nearest to it.
  EXPECT_NE(bytes.find("\"minutes_total\": 12.5,"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\"max\": 0.1,"), std::string::npos) << bytes;
  EXPECT_NE(
      bytes.find("\"total_calls\": {\n      \"label\": \"Total Calls\",\n      \"count\": 3\n"),
      std::string::npos)
      << bytes;
  // The ESC of the door name is written escaped, never as the byte itself.
  EXPECT_NE(bytes.find("ESC\\u001b[31mRED"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
}

TEST_F(JsonReportTest, ControlBytesAreEscapedAndOtherBytesAreGlyphs) {
  StatsRun& records = direct_run();
  records.doors.door_count = 2;
  records.doors.door_names[0] = std::string("N\0L\x1b\x7f", 5);
  records.doors.door_names[1] = "\xb1\x01";  // the bar block, and a byte below 32
  const std::string bytes = json_report(records, 0);
  EXPECT_NE(bytes.find(R"("name": "N\u0000L\u001b⌂")"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find(R"("name": "▒\u0001")"), std::string::npos) << bytes;
  for (char c : bytes) {
    EXPECT_FALSE(static_cast<unsigned char>(c) < 32 && c != '\n') << static_cast<int>(c);
  }
}

TEST_F(JsonReportTest, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  write_board();
  std::filesystem::create_directory(at("OUT"));
  write("OUT/STATS.JSON", "the night before");
  ASSERT_EQ(run_command({"--json", "OUT/STATS.JSON", "CFG.TXT"}), 0) << messages_;
  EXPECT_EQ(json::parse(read("OUT/STATS.JSON"))["listing"]["total_calls"]["count"], 3);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(at("OUT"))) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"STATS.JSON"});
  // Readable by others, as any file the umask allows.
  const auto perms = std::filesystem::status(at("OUT/STATS.JSON")).permissions();
  EXPECT_NE(perms & std::filesystem::perms::others_read, std::filesystem::perms::none);
}

// The run's error count is every failure of the run, also those of earlier
// bulletin files, and the JSON of a stopped run tells how it ended.
TEST_F(JsonReportTest, AbortedRunGivesItsErrorsAndStatus) {
  write_lines("CFG.TXT", config_lines("MISSING.LOG", "NONE", "NONE"));
  write_lines("DOORS.LST", {"LORD,x"});
  ASSERT_EQ(run_command({"--json", "STATS.JSON", "CFG.TXT"}), 1);
  const json doc = json::parse(read("STATS.JSON"));
  EXPECT_EQ(doc["error_count"], 40);
  EXPECT_EQ(doc["exit_status"], 1);
  EXPECT_EQ(doc["bulletins"], json::array());
  EXPECT_EQ(doc["doors"], json::parse(R"([{"name": "LORD", "uses": 0}])"));
}

// The process's time zone set to `tz` while it lives.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TimeZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

// What a web page needs of a run: when it was made, in the zone the process
// has, the latest call of any node, and what the pages and pictures wrote.
TEST_F(JsonReportTest, TellsTheRunsTimeLastCallAndOutputs) {
  struct Zone {
    const char* tz;
    const char* generated_at;  // the run's clock: 12-21-1993 10:30:00
  };
  const Zone zones[] = {{"UTC0", "1993-12-21T10:30:00+00:00"},
                        {"EST5EDT", "1993-12-21T10:30:00-05:00"},
                        {"IST-5:30", "1993-12-21T10:30:00+05:30"}};
  for (const Zone& zone : zones) {
    SCOPED_TRACE(zone.tz);
    const TimeZone tz(zone.tz);
    write_board();
    std::filesystem::remove_all(at("WEB"));
    ASSERT_EQ(run_command({"--json", "STATS.JSON", "--html", "WEB", "--png", "WEB", "CFG.TXT"}), 0)
        << messages_;
    const json doc = json::parse(read("STATS.JSON"));
    EXPECT_EQ(doc["generated_at"], zone.generated_at);
    // Node 3's calls of 09-08-93 are the latest, though node 2 is read
    // before it and node 1 first.
    EXPECT_EQ(doc["last_call_date"], "1993-09-08");
    EXPECT_EQ(doc["doors_err_entries"], json::array());
    ASSERT_EQ(doc["outputs"].size(), 2u);
    std::vector<std::string> pictures;
    std::vector<std::string> pages;
    for (const auto& e : std::filesystem::directory_iterator(at("WEB"))) {
      const std::string name = e.path().filename().string();
      if (name.ends_with(".png")) pictures.push_back(name);
      if (name.ends_with(".html")) pages.push_back(name);
    }
    std::sort(pictures.begin(), pictures.end());
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages.size(), 9u);  // 8 bulletins and the index
    const json& png = doc["outputs"][0];
    const json& html = doc["outputs"][1];
    EXPECT_EQ(png["option"], "--png");
    EXPECT_EQ(png["path"], "WEB");
    EXPECT_EQ(png["written"], true);
    std::vector<std::string> listed = png["files"];
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, pictures);
    EXPECT_EQ(html["option"], "--html");
    EXPECT_EQ(html["written"], true);
    listed = html["files"].get<std::vector<std::string>>();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, pages);
  }
}

// The seconds are rounded by the hundredths, as the run's time text is, and
// the date goes on with them; the offset is the zone's on that day.
TEST(IsoTimestampTest, RoundsTheSecondsAndTakesTheZonesOffsetOfTheDay) {
  const TimeZone tz("EST5EDT");
  EXPECT_EQ(iso_timestamp({1993, 12, 31, 23, 59, 59, 50}), "1994-01-01T00:00:00-05:00");
  EXPECT_EQ(iso_timestamp({1993, 12, 31, 23, 59, 59, 49}), "1993-12-31T23:59:59-05:00");
  EXPECT_EQ(iso_timestamp({1993, 7, 4, 12, 0, 0, 0}), "1993-07-04T12:00:00-04:00");
}

// Each failure logged to DOORS.ERR is in the JSON: its number and the log
// line, as the file's "ERROR:" line gives them; no line is dated.
TEST_F(JsonReportTest, ListsTheEntriesOfDoorsErr) {
  write_lines("CFG.TXT", config_lines("MISSING.LOG", "NONE", "NONE"));
  write_lines("DOORS.LST", {"LORD,x"});
  ASSERT_EQ(run_command({"--json", "STATS.JSON", "CFG.TXT"}), 1);
  const json doc = json::parse(read("STATS.JSON"));
  EXPECT_EQ(doc["last_call_date"], nullptr);
  std::vector<std::string> logged;
  std::string bytes = read("DOORS.ERR");
  for (std::size_t start = 0, at; (at = bytes.find("\r\n", start)) != std::string::npos;
       start = at + 2) {
    const std::string line = bytes.substr(start, at - start);
    if (line.starts_with("ERROR:")) logged.push_back(line);
  }
  ASSERT_EQ(logged.size(), 40u);
  ASSERT_EQ(doc["doors_err_entries"].size(), logged.size());
  for (std::size_t i = 0; i < logged.size(); ++i) {
    const json& e = doc["doors_err_entries"][i];
    // A number prints with a blank for its sign and one after it.
    EXPECT_EQ(
        "ERROR: " + std::to_string(e["code"].get<int>()) + " " + e["log_line"].get<std::string>(),
        logged[i]);
  }
}

}  // namespace
}  // namespace norvane::testing
