/*
 * Turns the text of a settings file into a CallSettings, or into one line of text naming the first
 * problem. read_call_settings loads the file and passes its bytes to parse_call_settings, which
 * sorts each NAME = VALUE line to a parser for its kind of value. An empty string means success
 * all the way up, and each layer puts its own context before a problem: the setting, the line,
 * then the file. Rules that span several lines, such as paired files and default counts, wait
 * until the last line is read, so settings may stand in any order.
 */
#include "stats/call_settings.h"

#include <algorithm>
#include <array>

#include "outputs/output_files.h"
#include "stats/call_record.h"
#include "textrt/error.h"
#include "textrt/text.h"

namespace norvane {

namespace {

// In the order of ListKind, whose value is used as the index here and in settings.lists.
constexpr std::array<std::string_view, kListKinds> kListNames = {
    "TOP_CALLERS", "TOP_MINUTES", "TOP_DOWNLOADERS", "TOP_UPLOADERS", "TOP_DOORS", "LAST_CALLERS",
};

constexpr int kMostPerList = 999;

// Tabs count as blanks too. The result is a view into `t`, so it lives only as long as the text
// behind it.
std::string_view trim(std::string_view t) {
  const std::size_t first = t.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = t.find_last_not_of(" \t");
  return t.substr(first, last - first + 1);
}

std::string folded(std::string_view t) {
  std::string out(t);
  for (char& c : out) c = textrt::fold(c);
  return out;
}

// A DOS name as the run time would take it on `host`, or the reason it
// cannot be.
std::string check_dos_name(std::string_view name, const textrt::EnvLookup& env,
                           textrt::Host& host) {
  // Refused before the run starts, as a bad setting, not as a run failure.
  std::string path;
  const int error = textrt::lookup_path(name, env, path, host);
  return error == 0 ? "" : std::string(textrt::error_message(error));
}

// Returns the problem, or "" with `period` set; on a problem `period` keeps what it had. The value
// is folded first, so "week" is taken as WEEK.
std::string parse_period(std::string_view value, Period& period) {
  const std::string v = folded(value);
  if (v == "ALL") {
    period = {Period::All};
  } else if (v == "ALL TIME") {
    period = {Period::AllTime};
  } else if (v == "TODAY") {
    period = {Period::Today};
  } else if (v == "WEEK") {
    period = {Period::Week};
  } else if (v == "MONTH") {
    period = {Period::Month};
  } else {
    // In "12-01-26 to 12-15-26" the folded text has " TO " at 8, so the second date starts at 12.
    // Both halves are trimmed because day_number takes exactly eight characters.
    const std::size_t to = v.find(" TO ");
    const int32_t from_day =
        to == std::string::npos ? INT32_MIN : day_number(trim(std::string_view(v).substr(0, to)));
    const int32_t to_day =
        to == std::string::npos ? INT32_MIN : day_number(trim(std::string_view(v).substr(to + 4)));
    if (from_day == INT32_MIN || to_day == INT32_MIN) {
      return "a period is ALL, TODAY, WEEK, MONTH, MM-DD-YY TO MM-DD-YY or ALL TIME, not \"" +
             std::string(value) + "\"";
    }
    // Equal dates pass: they make a period of one day.
    if (from_day > to_day) return "the period's first date comes after its last";
    period = {Period::Range, from_day, to_day};
  }
  return "";
}

std::string parse_count(std::string_view value, int& count) {
  constexpr char kProblem[] = "a count is a number from 1 to 999";
  // Three characters at most keep `n` within 999 in the loop, so it can't overflow. "010" is read
  // as 10, while "000" gets through the loop and is refused by the range check below.
  if (value.empty() || value.size() > 3) return kProblem;
  int n = 0;
  for (char c : value) {
    if (!textrt::is_digit(c)) return kProblem;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kMostPerList) return kProblem;
  count = n;
  return "";
}

// What each list was given, by the line it stood on (0: not given).
struct Seen {
  // Lines are numbered from 1, which leaves 0 free to mean not given. The stored numbers also tell
  // later checks which line to report.
  std::array<std::array<int, 4>, kListKinds> line{};  // PLAIN, ANSI, PERIOD, COUNT
  int count_line = 0;
  std::array<int, 4> history{};  // HISTORY, _PLAIN, _ANSI, _STATE
};

constexpr std::array<std::string_view, 4> kHistoryNames = {"HISTORY", "HISTORY_PLAIN",
                                                           "HISTORY_ANSI", "HISTORY_STATE"};

std::string parse_history_setting(const std::string& name, std::string_view value,
                                  const textrt::EnvLookup& env, textrt::Host& host, int number,
                                  Seen& seen, CallSettings& settings) {
  // The whole name must match, so HISTORY_X ends here as unknown although its prefix led to this
  // function.
  const auto at = std::find(kHistoryNames.begin(), kHistoryNames.end(), name);
  if (at == kHistoryNames.end()) return "unknown setting " + name;
  const auto part = static_cast<std::size_t>(at - kHistoryNames.begin());
  if (seen.history[part] != 0) return name + " given twice";
  seen.history[part] = number;
  HistorySetting& h = settings.history;
  if (part == 0) {
    const std::string v = folded(value);
    if (v != "YES" && v != "NO") return "HISTORY is YES or NO";
    // NO doesn't switch off what a HISTORY_PLAIN or HISTORY_ANSI line has switched on, whichever
    // of them comes first.
    h.on = h.on || v == "YES";
    return "";
  }
  if (std::string p = check_dos_name(value, env, host); !p.empty()) {
    return name + ": \"" + std::string(value) + "\": " + p;
  }
  (part == 1 ? h.plain : part == 2 ? h.ansi : h.state) = value;
  // A HISTORY_STATE line alone leaves the history as it was.
  if (part != 3) h.on = true;
  return "";
}

// The place of a suffix here is its index in Seen::line and its case in the switch of
// parse_call_settings; the three must change together.
constexpr std::array<std::string_view, 4> kParts = {"_PLAIN", "_ANSI", "_PERIOD", "_COUNT"};

std::string at_line(int line, const std::string& problem) {
  return "line " + std::to_string(line) + ": " + problem;
}

// The small letters of code page 437 that have a capital, and that capital.
constexpr std::pair<unsigned char, unsigned char> kCodePageCases[] = {
    {0x87, 0x80},  // ç Ç
    {0x81, 0x9a},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8e},  // ä Ä
    {0x86, 0x8f},  // å Å
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xa4, 0xa5},  // ñ Ñ
};

// Starts with every byte standing for itself, then overwrites a to z and the paired letters, so a
// byte without a capital comes through unchanged.
constexpr std::array<char, 256> kNameFold = [] {
  std::array<char, 256> t{};
  for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = static_cast<char>(b);
  for (int b = 'a'; b <= 'z'; ++b)
    t[static_cast<std::size_t>(b)] = static_cast<char>(b - 'a' + 'A');
  for (const auto& [small, capital] : kCodePageCases) t[small] = static_cast<char>(capital);
  return t;
}();

}  // namespace

// Without the cast, a byte from 0x80 up would be a negative index where char is signed.
char fold_name_byte(char c) { return kNameFold[static_cast<unsigned char>(c)]; }

std::string folded_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = fold_name_byte(c);
  return out;
}

bool CallSettings::any_list() const {
  return std::any_of(lists.begin(), lists.end(), [](const ListSetting& l) { return l.on; });
}

bool CallSettings::any_all_time_list() const {
  return std::any_of(lists.begin(), lists.end(),
                     [](const ListSetting& l) { return l.on && l.period.kind == Period::AllTime; });
}

std::string_view list_setting_name(ListKind kind) { return kListNames[static_cast<int>(kind)]; }

// Stops at the first problem. `settings` is reset at the start, so after a failure it holds the
// lines read until then and not its former content.
std::string parse_call_settings(std::string_view bytes, const textrt::EnvLookup& env,
                                CallSettings& settings, textrt::Host& host) {
  settings = CallSettings{};
  // Byte 0x1A marks the end of a DOS text file; it and what follows are ignored.
  if (const std::size_t eof = bytes.find('\x1a'); eof != std::string_view::npos) {
    bytes = bytes.substr(0, eof);
  }
  Seen seen;
  int default_count = 10;
  int number = 0;
  while (!bytes.empty()) {
    ++number;
    // Without a line end, npos makes substr take the rest, so an unfinished last line is still
    // read.
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    // The first "=" divides the line; later ones belong to the value.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return at_line(number, "a setting is NAME = VALUE");
    const std::string name = folded(trim(line.substr(0, equals)));
    const std::string_view value = trim(line.substr(equals + 1));
    if (value.empty()) return at_line(number, name + " has no value");
    // The one setting that may be repeated: each line adds a name.
    if (name == "EXCLUDE") {
      settings.excluded.push_back(folded_name(value));
      continue;
    }
    if (name.starts_with("HISTORY")) {
      if (std::string p = parse_history_setting(name, value, env, host, number, seen, settings);
          !p.empty()) {
        return at_line(number, p);
      }
      continue;
    }
    // Kept aside until the loop is over, so COUNT also reaches lists named above it.
    if (name == "COUNT") {
      if (seen.count_line != 0) return at_line(number, "COUNT given twice");
      seen.count_line = number;
      if (std::string p = parse_count(value, default_count); !p.empty()) {
        return at_line(number, "COUNT: " + p);
      }
      continue;
    }
    std::size_t list = 0;
    std::size_t part = kParts.size();
    // TOP_DOORS_COUNT stops at list 4 with the rest "_COUNT", part 3. With an unknown suffix
    // `part` stays at kParts.size() and the loop runs out, so below the check `part` is a valid
    // index.
    for (; list < kListKinds; ++list) {
      const std::string_view base = kListNames[list];
      if (!name.starts_with(base)) continue;
      const std::string_view rest = std::string_view(name).substr(base.size());
      part =
          static_cast<std::size_t>(std::find(kParts.begin(), kParts.end(), rest) - kParts.begin());
      if (part < kParts.size()) break;
    }
    if (list == kListKinds) return at_line(number, "unknown setting " + name);
    int& where = seen.line[list][part];
    if (where != 0) return at_line(number, name + " given twice");
    where = number;
    ListSetting& l = settings.lists[list];
    std::string problem;
    switch (part) {
      case 0:
      case 1:
        if (std::string p = check_dos_name(value, env, host); !p.empty()) {
          problem = name + ": \"" + std::string(value) + "\": " + p;
        }
        (part == 0 ? l.plain : l.ansi) = value;
        break;
      case 2:
        problem = parse_period(value, l.period);
        break;
      default:
        problem = parse_count(value, l.count);
        break;
    }
    if (!problem.empty()) return at_line(number, problem);
  }
  // One of the two is 0 here, so the larger is the line of the one given.
  if ((seen.history[1] != 0) != (seen.history[2] != 0)) {
    return at_line(std::max(seen.history[1], seen.history[2]),
                   seen.history[1] != 0 ? "HISTORY_PLAIN without HISTORY_ANSI"
                                        : "HISTORY_ANSI without HISTORY_PLAIN");
  }
  for (std::size_t list = 0; list < kListKinds; ++list) {
    const auto& lines = seen.line[list];
    ListSetting& l = settings.lists[list];
    const std::string base(kListNames[list]);
    if ((lines[0] != 0) != (lines[1] != 0)) {
      const int given = std::max(lines[0], lines[1]);
      return at_line(given, lines[0] != 0 ? base + "_PLAIN without " + base + "_ANSI"
                                          : base + "_ANSI without " + base + "_PLAIN");
    }
    // With both given, the later line is reported.
    if (lines[0] == 0 && (lines[2] != 0 || lines[3] != 0)) {
      return at_line(std::max(lines[2], lines[3]), base + " has a period or count but no files (" +
                                                       base + "_PLAIN, " + base + "_ANSI)");
    }
    l.on = lines[0] != 0;
    // parse_count never stores less than 1, so 0 can't have come from a _COUNT line.
    if (l.count == 0) l.count = default_count;
    // Applies even after HISTORY = NO.
    if (l.on && l.period.kind == Period::AllTime) settings.history.on = true;
  }
  return "";
}

std::string read_call_settings(const std::string& dos_name, const textrt::EnvLookup& env,
                               CallSettings& settings, textrt::Host& host) {
  std::string path;
  if (const int error = textrt::lookup_path(dos_name, env, path, host)) {
    return dos_name + ": " + std::string(textrt::error_message(error));
  }
  std::string bytes;
  if (std::string error = read_whole_file(path, bytes, host); !error.empty()) {
    // Drops the host path the error begins with, so that the message shows the DOS name instead.
    return dos_name + error.substr(path.size());
  }
  const std::string problem = parse_call_settings(bytes, env, settings, host);
  return problem.empty() ? "" : dos_name + ", " + problem;
}

}  // namespace norvane
