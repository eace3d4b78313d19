// The call reader over arbitrary log lines (LF ends a line here, so any other
// byte may stand in one). Every call it hands over must hold what a call can
// hold, its JSON line must read back as one JSON object, and the call lists
// over the calls must keep their bounds and their order.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "stats/call_lines.h"
#include "stats/call_lists.h"
#include "stats/call_record.h"

namespace {

using norvane::CallRecord;

// A '9' in the shape stands for one digit and other characters for themselves, so "99:99" takes
// "21:10" but also "88:75": the form is checked, not the range. Comparing the sizes first keeps
// shape[i] within bounds.
bool digits_and(std::string_view t, std::string_view shape) {
  if (t.size() != shape.size()) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (shape[i] == '9' ? !(t[i] >= '0' && t[i] <= '9') : t[i] != shape[i]) return false;
  }
  return true;
}

void check_call(const CallRecord& c) {
  FUZZ_CHECK(digits_and(c.date, "99-99-99"), "date %s", c.date.c_str());
  FUZZ_CHECK(digits_and(c.time, "99:99"), "time %s", c.time.c_str());
  FUZZ_CHECK(!c.speed.empty(), "a call without a speed");
  FUZZ_CHECK(c.minutes >= -1 && c.graphics >= -1 && c.graphics <= 1, "minutes %d graphics %d",
             c.minutes, c.graphics);
  int32_t downloads = 0, uploads = 0;
  for (const norvane::FileTransfer& f : c.files) {
    FUZZ_CHECK(f.direction == 'D' || f.direction == 'U', "direction %c", f.direction);
    FUZZ_CHECK(f.cps >= -1, "cps %d", f.cps);
    // Transfers that were not completed stay in the list but are not counted: three downloads with
    // one broken off must give c.downloads == 2.
    if (f.completed) ++(f.direction == 'D' ? downloads : uploads);
  }
  FUZZ_CHECK(downloads == c.downloads && uploads == c.uploads, "%d/%d completed, %d/%d counted",
             downloads, uploads, c.downloads, c.uploads);
  for (const norvane::DoorVisit& d : c.doors) {
    // A day has 1440 minutes, so the values run from 0 to 1439, with -1 also allowed.
    FUZZ_CHECK(d.minutes >= -1 && d.minutes < 1440, "door minutes %d", d.minutes);
    FUZZ_CHECK(d.opened_at >= -1 && d.opened_at < 1440, "door opened at %d", d.opened_at);
  }
  // Holds in both directions: a call that was not closed has no logoff date, and a closed one must
  // have it.
  FUZZ_CHECK((c.ending == norvane::CallEnding::NotClosed) == c.end_date.empty(),
             "ending and logoff date disagree");
  // Formed in exactly its bound, where ASan sees a byte beyond it.
  const std::size_t bound = norvane::call_json_bound(c);
  std::unique_ptr<char[]> room(new char[bound]);
  const char* end = norvane::write_call_json(c, room.get());
  FUZZ_CHECK(end >= room.get() && end <= room.get() + bound, "a JSON line beyond its bound");
  const std::string line(room.get(), static_cast<std::size_t>(end - room.get()));
  // The "x" put in first shows that append_call_json adds to the text and does not replace it.
  std::string appended = "x";
  append_call_json(c, appended);
  FUZZ_CHECK(appended == "x" + line, "append_call_json differs from write_call_json");
  FUZZ_CHECK(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1,
             "the JSON of a call is not one line");
  // The bytes are taken as unsigned, since a signed char of 128 or more would be negative and fail
  // the test against 32.
  for (unsigned char b : line.substr(0, line.size() - 1)) {
    FUZZ_CHECK(b >= 32, "a raw control byte %d in a JSON line", b);
  }
  // With false as the third argument a parse error throws nothing but gives a discarded value,
  // which is_object then rejects, so the failing line gets printed.
  const nlohmann::json doc = nlohmann::json::parse(line, nullptr, false);
  // A key added to or taken from the JSON line changes this number too.
  FUZZ_CHECK(doc.is_object() && doc.size() == 23, "not an object of 23 keys: %s", line.c_str());
  FUZZ_CHECK(doc["doors"].size() == c.doors.size(), "doors lost in JSON");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first part: the settings of the lists; the rest: the log lines.
  std::vector<std::string> parts = fuzzing::split_parts(data, size, "\n==\n", 2);
  norvane::CallSettings settings;
  // Finds no variable at all, so the settings depend on the input alone.
  const textrt::EnvLookup no_drives = [](const char*) -> const char* { return nullptr; };
  // A text returned here means the settings were refused. The defaults then replace whatever the
  // parser had already stored.
  if (!norvane::parse_call_settings(parts[0], no_drives, settings).empty()) {
    settings = norvane::CallSettings{};
  }
  // Switches each list on and gives it room for at least one row where the count was 0, so that
  // the checks below have rows to look at.
  for (auto& l : settings.lists) {
    l.on = true;
    if (l.count == 0) l.count = 3;
  }
  norvane::CallLists lists(settings, norvane::day_number("12-21-93"));
  std::size_t calls = 0;
  std::size_t dated = 0;
  // The callback holds lists and calls by reference, so both are declared before the reader and
  // outlive it.
  norvane::CallReader reader([&](const CallRecord& c) {
    check_call(c);
    lists.add(c);
    ++calls;
  });
  reader.start_log(1);
  const std::string& log = parts[1];
  for (std::size_t at = 0; at < log.size();) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string_view line(log.data() + at, end - at);
    // An upper bound for the calls, looser than a real date test: "12-21-93 (10:35)" is just 16
    // bytes long with a '-' at index 2. The size test comes first so that line[2] exists.
    if (line.size() >= 16 && line[2] == '-') ++dated;
    reader.read_line(line);
    at = end + 1;
  }
  // Has to come before the checks, so that a call handed over only at the end of the log is
  // counted and listed too.
  reader.end_log();
  FUZZ_CHECK(calls <= dated, "%zu calls from %zu dated lines", calls, dated);
  // Stops one short of kListKinds; the last callers are checked through last_callers below.
  for (std::size_t k = 0; k + 1 < norvane::kListKinds; ++k) {
    const auto kind = static_cast<norvane::ListKind>(k);
    const std::vector<norvane::ListRow> rows = lists.top(kind);
    FUZZ_CHECK(rows.size() <= static_cast<std::size_t>(lists.setting(kind).count), "too many rows");
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
      // The order is strict: larger values first, equal values by name. (5, ANN), (5, BOB), (3,
      // AL) passes, while the same name twice with the same value fails.
      FUZZ_CHECK(rows[i].value > rows[i + 1].value ||
                     (rows[i].value == rows[i + 1].value && rows[i].name < rows[i + 1].name),
                 "rows out of order");
    }
  }
  const std::vector<norvane::LastCall> last = lists.last_callers();
  FUZZ_CHECK(
      last.size() <= static_cast<std::size_t>(lists.setting(norvane::ListKind::LastCallers).count),
      "too many last callers");
  return 0;
}
