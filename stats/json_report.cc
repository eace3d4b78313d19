/*
 * Turns the tallies of a finished run into one ordered JSON document and puts it in a file. Data
 * flows one way: json_report reads the run and the caller's context, passes values through small
 * converters for numbers, code page 437 texts and call lists, and prints the finished tree at the
 * end. The sections for call lists and history appear only when the run has them. iso_timestamp
 * stands apart from that path and makes a time text in the form the context's generated_at takes.
 */
#include "stats/json_report.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "outputs/output_files.h"
#include "stats/bulletin_kinds.h"
#include "stats/call_lists.h"
#include "stats/help_text.h"
#include "stats/history.h"
#include "stats/listing_rows.h"
#include "stats/rate_classes.h"
#include "textrt/code_page_437.h"

namespace norvane {

namespace {

// Floating values stay Singles, so that each prints as the shortest decimal
// that reads back as the same Single; keys keep the order they are set in.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                  std::int64_t, std::uint64_t, float>;

// A whole value as a JSON integer, any other as the Single it is; a value
// that is not finite becomes null.
Json number(Single x) {
  // The largest int64_t is about 9.22e18, and casting a float beyond it is undefined, so the bound
  // lies a little below.
  constexpr Single kWholeLimit = 9.0e18f;  // within int64_t
  // 1234.0 becomes 1234 and 2.5 stays 2.5. NaN fails the first test because it equals nothing; an
  // infinity passes that one but fails the second, so neither reaches the cast.
  if (std::trunc(x) == x && std::fabs(x) < kWholeLimit) return static_cast<std::int64_t>(x);
  return x;
}

// Code page 437 bytes as UTF-8: a control byte stays its code point, which
// the JSON writer escapes, so it never reaches a reader raw.
Json text(std::string_view bytes) {
  const std::array<std::string, 256>& glyphs = textrt::cp437_glyphs();
  std::string utf8;
  utf8.reserve(bytes.size());
  // The bytes must be unsigned: as a signed char, a byte from 128 up would be negative, pass the
  // test for control bytes and never reach its glyph.
  for (unsigned char b : bytes) {
    if (b < 32) {
      utf8 += static_cast<char>(b);
    } else {
      utf8 += glyphs[b];
    }
  }
  return utf8;
}

// For "Uploads" padded to 17 characters the last non-blank is at 6, so 7 characters stay. With no
// non-blank at all the search gives npos, and npos + 1 wraps to 0, which yields an empty label.
std::string_view without_trailing_blanks(std::string_view label) {
  return label.substr(0, label.find_last_not_of(' ') + 1);
}

template <std::size_t N>
Json numbers(const std::array<Single, N>& values) {
  Json list = Json::array();
  for (Single v : values) list.push_back(number(v));
  return list;
}

// A date of a period's bounds, null for the open end of ALL.
Json period_bound(int32_t day) {
  if (day == INT32_MIN || day == INT32_MAX) return nullptr;
  return date_of_day(day);
}

// Each call list that is on, by its kind's name: its period and its rows.
Json call_lists(const CallLists& lists) {
  Json doc = Json::object();
  for (std::size_t k = 0; k < kListKinds; ++k) {
    const auto kind = static_cast<ListKind>(k);
    const ListSetting& setting = lists.setting(kind);
    // A list that is off gets no key, which tells it from a list that is on but has an empty
    // "rows".
    if (!setting.on) continue;
    Json list = Json::object();
    list["period"] = lists.period_text(kind);
    list["from"] = period_bound(lists.first_day(kind));
    list["to"] = period_bound(lists.last_day(kind));
    list["count"] = setting.count;
    list["any_call"] = lists.any_call(kind);
    Json rows = Json::array();
    // The last callers are single calls with their own fields; the other kinds share one shape, a
    // name with its value and a second figure beside it.
    if (kind == ListKind::LastCallers) {
      for (const LastCall& c : lists.last_callers()) {
        // The library makes an object of a braced list only when each element is a pair that
        // starts with a string; otherwise it makes an array.
        rows.push_back(Json{{"date", text(c.date)},
                            {"time", text(c.time)},
                            {"node", c.node},
                            {"name", text(c.name)},
                            {"speed", text(c.speed)},
                            {"city", text(c.city)},
                            {"flags", c.flags}});
      }
    } else {
      for (const ListRow& r : lists.top(kind)) {
        rows.push_back(Json{{"name", text(r.name)}, {"value", r.value}, {"beside", r.beside}});
      }
    }
    list["rows"] = std::move(rows);
    // The key comes from the bulletin table by offset: list kind 0 is TopCallers, kind 1 the
    // bulletin after it. The list bulletins must therefore follow TopCallers in the order of
    // ListKind, or lists appear under the wrong names.
    const BulletinKind bulletin = static_cast<BulletinKind>(TopCallers + static_cast<int>(k));
    doc[std::string(bulletin_kind_row(bulletin).name)] = std::move(list);
  }
  return doc;
}

}  // namespace

// Keys print in the order they are first set here, so moving a block moves its keys in the
// document.
std::string json_report(const StatsRun& run, int exit_status, const JsonContext& context) {
  Json doc = Json::object();
  doc["format"] = kJsonFormat;
  doc["program"] = std::string(kProgramInfo.version);
  doc["first_log_date"] = text(run.scan.first_log_date);
  doc["report_date"] = text(run.scan.report_date);

  Json listing = Json::object();
  for (const ListingRow& row : kListingRows) {
    // The row's member pointer picks the count out of the totals, so a new entry in kListingRows
    // appears here without further code. The label loses the blanks that pad it for the listing.
    listing[row.name] = Json{{"label", std::string(without_trailing_blanks(row.label))},
                             {"count", number(run.totals.*row.count)}};
  }
  doc["listing"] = std::move(listing);
  doc["minutes_total"] = number(run.totals.minutes_total);
  doc["lines_read"] = number(run.scan.lines_read);
  doc["calls_per_hour"] = numbers(run.hours.hour_calls);

  // Starting from an array makes a run without doors print [] and not null.
  Json doors = Json::array();
  // The count is a Single, so it is limited to 0..kMaxDoors before the cast; the result bounds the
  // index into the door names and uses.
  const int door_count =
      static_cast<int>(std::clamp(run.doors.door_count, Single{0}, Single{kMaxDoors}));
  for (int d = 0; d < door_count; ++d) {
    doors.push_back(
        Json{{"name", text(run.doors.door_names[d])}, {"uses", number(run.doors.door_uses[d])}});
  }
  doc["doors"] = std::move(doors);

  doc["transfer_seen"] = number(run.transfers.transfer_seen);
  Json transfers = Json::array();
  const RateStats& rates = run.transfers.rates;
  // One index serves both tables, so the rates must stand in the order of kRateClasses.
  for (std::size_t k = 0; k < kRateClassCount; ++k) {
    transfers.push_back(Json{{"class", kRateClasses[k].speed},
                             {"max", number(rates[k].max)},
                             {"count", number(rates[k].count)},
                             {"sum", number(rates[k].sum)},
                             {"average", number(rates[k].average)}});
  }
  doc["transfers"] = std::move(transfers);
  doc["calls_per_node"] = numbers(run.totals.node_calls);
  doc["error_count"] = number(run.errors_counted);
  doc["exit_status"] = exit_status;

  Json bulletins = Json::array();
  for (const WrittenBulletin& b : run.bulletin.written) {
    bulletins.push_back(Json{{"kind", std::string(bulletin_kind_row(b.kind).name)},
                             {"copy", b.copy == 0 ? "plain" : "ansi"},
                             {"path", text(b.path)}});
  }
  doc["bulletins"] = std::move(bulletins);
  if (run.calls != nullptr && run.calls->lists) doc["call_lists"] = call_lists(*run.calls->lists);
  if (run.history != nullptr) {
    const Figures& f = run.history->total;
    Json months = Json::array();
    // The all-time figures are summed from the same months that are listed, in 64 bits, so the two
    // agree.
    uint64_t calls = 0;
    uint64_t minutes = 0;
    for (const auto& [key, m] : f.months) {
      months.push_back(Json{{"month", month_text(key)},
                            {"calls", m.calls},
                            {"minutes", m.minutes},
                            {"new_users", m.new_users},
                            {"downloads", m.downloads},
                            {"uploads", m.uploads}});
      calls += m.calls;
      minutes += m.minutes;
    }
    doc["months"] = std::move(months);
    // Without any month the first date is null and f.first is not read. Both branches are spelled
    // as Json because the conditional needs one common type.
    doc["all_time"] = Json{{"calls", calls},
                           {"minutes", minutes},
                           {"first_date", f.months.empty() ? Json() : Json(f.first.date)}};
  }

  if (!context.generated_at.empty()) doc["generated_at"] = context.generated_at;
  // The date is one number, year * 10000 + month * 100 + day, which the log scan keeps as a
  // maximum; 0 stands for no dated line. 19950307 splits into 1995, 199503 % 100 = 3 and 7, giving
  // "1995-03-07".
  const int day = run.scan.last_call_day;
  if (day == 0) {
    doc["last_call_date"] = nullptr;
  } else {
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
    doc["last_call_date"] = std::string(iso);
  }
  Json errors = Json::array();
  for (const LoggedError& e : run.logged_errors) {
    errors.push_back(Json{{"code", e.code}, {"log_line", text(e.log_line)}});
  }
  doc["doors_err_entries"] = std::move(errors);
  Json outputs = Json::array();
  for (const OutputRecord& o : context.outputs) {
    Json files = Json::array();
    for (const std::string& f : o.files) files.push_back(f);
    outputs.push_back(Json{{"option", o.option},
                           {"path", o.path},
                           {"written", o.written},
                           {"files", std::move(files)}});
  }
  doc["outputs"] = std::move(outputs);
  return doc.dump(2) + "\n";
}

// mktime does two jobs: it carries overflowing fields and finds the zone's offset. The text is
// therefore printed from tm after the call, not from the reading.
std::string iso_timestamp(const textrt::ClockReading& r) {
  // The seconds rounded by the hundredths, as the run's time text has them.
  std::tm tm{};
  tm.tm_year = r.year - 1900;
  tm.tm_mon = r.month - 1;
  tm.tm_mday = r.day;
  tm.tm_hour = r.hour;
  tm.tm_min = r.minute;
  // This can give 60, which mktime carries on: 23:59:59 with 50 hundredths on 31 December becomes
  // 00:00:00 on 1 January of the next year.
  tm.tm_sec = r.second + (r.hundredths >= 50 ? 1 : 0);
  // A negative value lets mktime decide whether summer time holds at that moment; 0 or 1 would
  // assert it.
  tm.tm_isdst = -1;
  long offset = 0;
  // When mktime fails, the offset stays 0 and the text ends in "+00:00".
  if (std::mktime(&tm) != static_cast<std::time_t>(-1)) offset = tm.tm_gmtoff;
  // The sign is taken apart first, since dividing a negative offset would put a minus into both
  // the hours and the minutes. An offset of -12600 seconds gives 210 minutes, printed as "-03:30".
  const char sign = offset < 0 ? '-' : '+';
  // The remainder by 6000 keeps the hours of the offset to two digits, 99:59 at most.
  const int minutes = static_cast<int>(std::labs(offset) / 60 % (100 * 60));
  char out[64];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, minutes / 60,
                minutes % 60);
  return out;
}

std::string write_json_report(const StatsRun& run, int exit_status, const std::string& file,
                              const JsonContext& context) {
  // The whole text is built before the file maker is called, so a failure while building it leaves
  // `file` as it was. The result is an error number, with 0 for success.
  const int error = run.rt.file_maker().put_in_place(file, json_report(run, exit_status, context));
  return error == 0 ? "" : textrt::failure_reason(error);
}

}  // namespace norvane
