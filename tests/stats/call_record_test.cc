#include "stats/call_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call_board.h"
#include "stats/call_lines.h"
#include "textrt/code_page_437.h"

namespace norvane::testing {
namespace {

// The calls of the logs, each log read as the node given with it.
std::vector<CallRecord> read_calls(
    const std::vector<std::pair<int, std::vector<std::string>>>& logs) {
  std::vector<CallRecord> calls;
  CallReader reader([&](const CallRecord& c) { calls.push_back(c); });
  for (const auto& [node, lines] : logs) {
    reader.start_log(node);
    for (const std::string& line : lines) reader.read_line(line);
    reader.end_log();
  }
  return calls;
}

std::vector<CallRecord> board_calls() {
  return read_calls({{1, call_board_node1()}, {2, call_board_node2()}, {3, call_board_node3()}});
}

std::string json_of(const CallRecord& c) {
  std::string out;
  append_call_json(c, out);
  return out;
}

TEST(CallReaderTest, ReadsEveryCallOfTheBoardInLogOrder) {
  const std::vector<CallRecord> calls = board_calls();
  ASSERT_EQ(calls.size(), 9u);
  const char* const names[] = {"RAY COOK",    "SYSOP",       "\x8fSA BJ\x99RK",
                               "LISA MORGAN", "JANE DOE",    "TOM BAKER",
                               "RAY COOK",    "LISA MORGAN", "KIM ROSS"};
  const int nodes[] = {1, 1, 1, 2, 2, 3, 3, 3, 3};
  const char* const speeds[] = {"14400E", "Local", "2400", "9600E", "Local",
                                "2400",   "1200",  "2400", "2400"};
  const int minutes[] = {25, 5, -1, 20, 3, 10, 7, -1, 4};
  const CallEnding endings[] = {CallEnding::Normal,   CallEnding::Normal,    CallEnding::NotClosed,
                                CallEnding::Abnormal, CallEnding::Normal,    CallEnding::Normal,
                                CallEnding::Normal,   CallEnding::NotClosed, CallEnding::Normal};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].name, names[i]);
    EXPECT_EQ(calls[i].node, nodes[i]);
    EXPECT_EQ(calls[i].speed, speeds[i]);
    EXPECT_EQ(calls[i].minutes, minutes[i]);
    EXPECT_EQ(calls[i].ending, endings[i]);
  }
  // The one-node log's calls: cities and times as logged.
  EXPECT_EQ(calls[5].city, "AKRON, OH");
  EXPECT_EQ(calls[5].time, "12:00");
  EXPECT_EQ(calls[5].bulletins, 1);
  EXPECT_EQ(calls[5].end_time, "12:10");
  // A call the next logon line ends has nothing of the next call.
  EXPECT_TRUE(calls[7].end_date.empty());
  EXPECT_EQ(calls[8].time, "14:30");
  EXPECT_EQ(calls[8].minutes, 4);
}

TEST(CallReaderTest, WritesEachCallAsOneJsonLine) {
  const std::vector<CallRecord> calls = board_calls();
  ASSERT_EQ(calls.size(), 9u);
  // Over midnight: the door's minutes run past 00:00, the logoff has the
  // next date.
  EXPECT_EQ(json_of(calls[0]),
            "{\"node\":1,\"date\":\"12-20-93\",\"time\":\"23:50\",\"name\":\"RAY COOK\","
            "\"city\":\"JACKSON, TN\",\"speed\":\"14400E\",\"graphics\":true,\"minutes\":25,"
            "\"downloads\":1,\"uploads\":0,\"doors\":[\"LORD\"],\"door_minutes\":[15],"
            "\"files\":[{\"direction\":\"download\",\"name\":\"SHOWFR11.ZIP\",\"protocol\":\"Z\","
            "\"cps\":1877,\"completed\":true}],\"messages\":0,\"comments\":0,\"bulletins\":0,"
            "\"paged\":false,\"chat\":false,\"new_user\":false,\"abnormal_logoff\":false,"
            "\"ending\":\"normal\",\"end_date\":\"12-21-93\",\"end_time\":\"00:15\"}\n");
  // Code page 437 in UTF-8 (8F is U+00C5, 99 is U+00D6); an aborted upload
  // is no upload; the end of the log closes the call without a logoff.
  EXPECT_EQ(json_of(calls[2]),
            "{\"node\":1,\"date\":\"12-21-93\",\"time\":\"09:00\",\"name\":\"\xc3\x85SA "
            "BJ\xc3\x96RK\",\"city\":\"MALM\xc3\x96\",\"speed\":\"2400\",\"graphics\":false,"
            "\"minutes\":null,\"downloads\":0,\"uploads\":0,\"doors\":[],\"door_minutes\":[],"
            "\"files\":[{\"direction\":\"upload\",\"name\":\"NEWFILE.ZIP\",\"protocol\":\"Z\","
            "\"cps\":null,\"completed\":false}],\"messages\":0,\"comments\":1,\"bulletins\":0,"
            "\"paged\":false,\"chat\":false,\"new_user\":false,\"abnormal_logoff\":true,"
            "\"ending\":\"not_closed\",\"end_date\":null,\"end_time\":null}\n");
  // The later shape: the door timed by the stamps, the rate cut off.
  EXPECT_EQ(json_of(calls[3]),
            "{\"node\":2,\"date\":\"12-21-93\",\"time\":\"10:00\",\"name\":\"LISA MORGAN\","
            "\"city\":\"BOISE, ID\",\"speed\":\"9600E\",\"graphics\":true,\"minutes\":20,"
            "\"downloads\":1,\"uploads\":0,\"doors\":[\"TW2002\"],\"door_minutes\":[12],"
            "\"files\":[{\"direction\":\"download\",\"name\":\"PKZ204G.EXE\",\"protocol\":\"Z\","
            "\"cps\":null,\"completed\":true}],\"messages\":0,\"comments\":0,\"bulletins\":0,"
            "\"paged\":false,\"chat\":false,\"new_user\":false,\"abnormal_logoff\":true,"
            "\"ending\":\"abnormal\",\"end_date\":\"12-21-93\",\"end_time\":\"10:20\"}\n");
  // "(Local)" and "* NEW USER *": no city, a new user.
  EXPECT_EQ(json_of(calls[4]),
            "{\"node\":2,\"date\":\"12-21-93\",\"time\":\"11:00\",\"name\":\"JANE DOE\","
            "\"city\":null,\"speed\":\"Local\",\"graphics\":true,\"minutes\":3,\"downloads\":0,"
            "\"uploads\":0,\"doors\":[],\"door_minutes\":[],\"files\":[],\"messages\":0,"
            "\"comments\":0,\"bulletins\":0,\"paged\":true,\"chat\":false,\"new_user\":true,"
            "\"abnormal_logoff\":false,\"ending\":\"normal\",\"end_date\":\"12-21-93\","
            "\"end_time\":\"11:03\"}\n");
}

TEST(CallReaderTest, KeepsWhatTheLogDoesNotSayAbsent) {
  const std::vector<CallRecord> calls = read_calls({{1,
                                                     {
                                                         // No graphics field, no city.
                                                         "01-02-94 (09:15) (1) AL (2400)",
                                                         // A door never returned from, one
                                                         // without a time, a second return.
                                                         "      Opened Door (BRE) at 09:20",
                                                         "      Opened DOOR (FE)",
                                                         "      Back from DOS at 09:40",
                                                         "      Back from DOS at 09:50",
                                                         "      Minutes Used:",
                                                         // A quote and a control byte.
                                                         "      (D) A\"B\x01.ZIP  Completed",
                                                         "      Node CHAT entered at 09:45",
                                                         "      Message Left: 7",
                                                         "      Message Left: 8",
                                                         "NO CONNECT at column 1 is no event",
                                                         "01-02-94 (09:58) (1) NO CONNECT",
                                                         "01-02-94 (10:00) (1) AL Off Normally",
                                                         // A logoff with no call open.
                                                         "01-02-94 (10:01) (1) AL Off Normally",
                                                     }}});
  ASSERT_EQ(calls.size(), 1u);
  const CallRecord& c = calls[0];
  EXPECT_EQ(c.graphics, -1);
  EXPECT_EQ(c.city, "");
  EXPECT_EQ(c.minutes, -1);
  ASSERT_EQ(c.doors.size(), 2u);
  EXPECT_EQ(c.doors[0].name, "BRE");
  EXPECT_EQ(c.doors[0].minutes, -1);
  EXPECT_EQ(c.doors[1].name, "FE");
  EXPECT_EQ(c.doors[1].minutes, -1);
  EXPECT_TRUE(c.chat);
  EXPECT_EQ(c.messages, 2);
  EXPECT_EQ(c.end_time, "10:00");
  EXPECT_EQ(json_of(c),
            "{\"node\":1,\"date\":\"01-02-94\",\"time\":\"09:15\",\"name\":\"AL\",\"city\":null,"
            "\"speed\":\"2400\",\"graphics\":null,\"minutes\":null,\"downloads\":1,\"uploads\":0,"
            "\"doors\":[\"BRE\",\"FE\"],\"door_minutes\":[null,null],\"files\":[{\"direction\":"
            "\"download\",\"name\":\"A\\\"B\\u0001.ZIP\",\"protocol\":null,\"cps\":null,"
            "\"completed\":true}],\"messages\":2,\"comments\":0,\"bulletins\":0,\"paged\":false,"
            "\"chat\":true,\"new_user\":false,\"abnormal_logoff\":false,\"ending\":\"normal\","
            "\"end_date\":\"01-02-94\",\"end_time\":\"10:00\"}\n");
}

// A text in the JSON by the rules of the calls file: printable ASCII as it
// is, the quote and the backslash escaped, a control byte as \u00XX, any
// other byte the UTF-8 of its code page 437 glyph.
std::string json_text(const std::string& bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += {'\\', c};
    } else if (u < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      out += std::string("\\u00") + kHex[u >> 4] + kHex[u & 15];
    } else if (u < 0x7f) {
      out += c;
    } else {
      out += textrt::cp437_glyphs()[u];
    }
  }
  return out + "\"";
}

// Names of every length up to three words, plain or with one byte of each
// kind that is not written as it is, at every place: the text is written
// eight bytes at a time where it can, and its end by overlapping words.
TEST(CallReaderTest, WritesEveryByteOfATextAtEveryPlaceAndLength) {
  const char kOthers[] = {'"', '\\', '\x01', '\x1f', '\x7f', '\x8e', '\xe1', '\xff'};
  CallRecord call;
  call.date = "01-02-94";
  call.time = "09:15";
  call.speed = "2400";
  for (std::size_t length = 1; length <= 24; ++length) {
    const std::string plain = std::string("ANNA LEE OF SALEM, OR 12").substr(0, length);
    std::vector<std::string> names = {plain};
    for (const char other : kOthers) {
      for (std::size_t at = 0; at < length; ++at) {
        names.push_back(plain);
        names.back()[at] = other;
      }
    }
    for (const std::string& name : names) {
      call.name = name;
      const std::string json = json_of(call);
      const std::string expected = ",\"name\":" + json_text(name) + ",\"city\":null,";
      EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
    }
  }
}

// Every length of text up to 80 bytes and of blanks after it up to 80, the
// text with blanks of its own: its end is found across the 32-byte looks.
TEST(CallReaderTest, FindsTheEndOfTheTextBeforeItsBlanks) {
  for (std::size_t text = 0; text <= 80; ++text) {
    for (std::size_t blanks = 0; blanks <= 80; ++blanks) {
      std::string line;
      for (std::size_t i = 0; i < text; ++i)
        line += i % 5 == 3 ? ' ' : static_cast<char>('A' + i % 26);
      if (text > 0) line.back() = '.';
      line += std::string(blanks, ' ');
      EXPECT_EQ(text_end(line), text) << text << " bytes of text, " << blanks << " blanks";
    }
  }
}

TEST(CallDatesTest, NumbersDaysInOrderAcrossMonthsYearsAndTheCentury) {
  // Day 0 is 01-01-1970: 1980 is ten years (two leap days) on; 70 is 2070,
  // a hundred years (25 leap days) on.
  EXPECT_EQ(day_number("01-01-80"), 3652);
  EXPECT_EQ(day_number("01-02-80"), 3653);
  EXPECT_EQ(day_number("01-01-70"), 36525);
  EXPECT_EQ(day_number("03-01-96") - day_number("02-28-96"), 2);  // 1996 is a leap year
  EXPECT_EQ(day_number("01-01-00") - day_number("12-31-99"), 1);  // 99 is 1999, 00 is 2000
  EXPECT_EQ(date_of_day(day_number("02-29-00")), "02-29-00");
  EXPECT_EQ(date_of_day(day_number("12-21-93") - 21), "11-30-93");
  for (const char* bad : {"", "13-01-93", "00-10-93", "12-32-93", "12/21/93", "12-21-1993"}) {
    EXPECT_EQ(day_number(bad), INT32_MIN) << bad;
  }
}

}  // namespace
}  // namespace norvane::testing
