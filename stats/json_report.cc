#include "stats/json_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "stats/help_text.h"
#include "stats/listing_rows.h"
#include "stats/output_files.h"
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
  constexpr Single kWholeLimit = 9.0e18f;  // within int64_t
  if (std::trunc(x) == x && std::fabs(x) < kWholeLimit) return static_cast<std::int64_t>(x);
  return x;
}

// Code page 437 bytes as UTF-8: a control byte stays its code point, which
// the JSON writer escapes, so it never reaches a reader raw.
Json text(std::string_view bytes) {
  const std::array<std::string, 256>& glyphs = textrt::cp437_glyphs();
  std::string utf8;
  utf8.reserve(bytes.size());
  for (unsigned char b : bytes) {
    if (b < 32) {
      utf8 += static_cast<char>(b);
    } else {
      utf8 += glyphs[b];
    }
  }
  return utf8;
}

std::string_view without_trailing_blanks(std::string_view label) {
  return label.substr(0, label.find_last_not_of(' ') + 1);
}

struct RateClass {
  int speed;
  Single RateStats::*max;
  Single RateStats::*count;
  Single RateStats::*sum;
  Single RateStats::*average;
};

constexpr RateClass kRateClasses[] = {
    {1200, &RateStats::max_1200, &RateStats::count_1200, &RateStats::sum_1200,
     &RateStats::avg_1200},
    {2400, &RateStats::max_2400, &RateStats::count_2400, &RateStats::sum_2400,
     &RateStats::avg_2400},
    {9600, &RateStats::max_9600, &RateStats::count_9600, &RateStats::sum_9600,
     &RateStats::avg_9600},
    {14400, &RateStats::max_14400, &RateStats::count_14400, &RateStats::sum_14400,
     &RateStats::avg_14400},
};

// BulletinKind 1..4 by name.
constexpr const char* kKindNames[] = {"listing", "hour_graph", "door_graph", "transfer_summary"};

template <std::size_t N>
Json numbers(const std::array<Single, N>& values) {
  Json list = Json::array();
  for (Single v : values) list.push_back(number(v));
  return list;
}

}  // namespace

std::string json_report(const StatsRun& run, int exit_status, const JsonContext& context) {
  Json doc = Json::object();
  doc["format"] = kJsonFormat;
  doc["program"] = std::string(kProgramInfo.version);
  doc["first_log_date"] = text(run.scan.first_log_date);
  doc["report_date"] = text(run.scan.report_date);

  Json listing = Json::object();
  for (const ListingRow& row : kListingRows) {
    listing[row.name] = Json{{"label", std::string(without_trailing_blanks(row.label))},
                             {"count", number(run.totals.*row.count)}};
  }
  doc["listing"] = std::move(listing);
  doc["minutes_total"] = number(run.totals.minutes_total);
  doc["lines_read"] = number(run.scan.lines_read);
  doc["calls_per_hour"] = numbers(run.hours.hour_calls);

  Json doors = Json::array();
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
  for (const RateClass& c : kRateClasses) {
    transfers.push_back(Json{{"class", c.speed},
                             {"max", number(rates.*c.max)},
                             {"count", number(rates.*c.count)},
                             {"sum", number(rates.*c.sum)},
                             {"average", number(rates.*c.average)}});
  }
  doc["transfers"] = std::move(transfers);
  doc["calls_per_node"] = numbers(run.totals.node_calls);
  doc["error_count"] = number(run.errors_counted);
  doc["exit_status"] = exit_status;

  Json bulletins = Json::array();
  for (const WrittenBulletin& b : run.bulletin.written) {
    bulletins.push_back(Json{{"kind", kKindNames[b.kind - 1]},
                             {"copy", b.copy == 0 ? "plain" : "ansi"},
                             {"path", text(b.path)}});
  }
  doc["bulletins"] = std::move(bulletins);

  if (!context.generated_at.empty()) doc["generated_at"] = context.generated_at;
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

std::string iso_timestamp(const textrt::ClockReading& r) {
  std::tm tm{};
  tm.tm_year = r.year - 1900;
  tm.tm_mon = r.month - 1;
  tm.tm_mday = r.day;
  tm.tm_hour = r.hour;
  tm.tm_min = r.minute;
  tm.tm_sec = r.second;
  tm.tm_isdst = -1;
  long offset = 0;
  if (std::mktime(&tm) != static_cast<std::time_t>(-1)) offset = tm.tm_gmtoff;
  const char sign = offset < 0 ? '-' : '+';
  const long minutes = std::labs(offset) / 60;
  char out[40];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", r.year, r.month,
                r.day, r.hour, r.minute, r.second, sign, minutes / 60, minutes % 60);
  return out;
}

std::string write_json_report(const StatsRun& run, int exit_status, const std::string& file,
                              const JsonContext& context) {
  const int error = run.rt.file_maker().put_in_place(file, json_report(run, exit_status, context));
  return error == 0 ? "" : textrt::failure_reason(error);
}

}  // namespace norvane
