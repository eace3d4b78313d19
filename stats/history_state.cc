// The history's state file: one record a line, its fields apart by tabs,
// every text as escaped_text gives it (so no text holds a tab or a line end),
// and last a check line with the hash of every byte before it. A file
// whose check does not match, half written or edited by hand, is no state.
//
//   norvane-history-state <tab> 2
//   excluded      NAME                                   each name kept off
//   archive       NODE  PATH                             then its parts:
//   part          NAME  SIZE  CRC  OPEN  HELD             OPEN 0 or 1; HELD "-" or "=" TEXT
//   month         KEY  CALLS  MINUTES  NEW  DOWNS  UPS  HOURS  CLOSED  TOP-CALLS  TOP-NAME
//   month-caller  NAME  CALLS                            of the month line before it
//   caller        NAME  CALLS                            of all time
//   day           DAY  CALLS
//   closed-day    DAY  CALLS
//   longest       DAY  MINUTES  DATE  TIME  NAME
//   first         DAY  MINUTES  DATE  TIME  NAME
//   live          NODE  LINES  FIRST-HASH  HASH          a live log's first lines, then
//                                                        their figures as above but the
//   live-end                                             callers of all time
//   check         HASH                                   XXH3, 16 hexadecimal digits
//
// HOURS are the 24 counts of calls by hour, apart by commas. Such a file is
// read in one pass over its bytes, which matters: a night's run reads it
// whole before anything else.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "stats/history.h"

namespace norvane {

namespace {

constexpr std::string_view kHeader = "norvane-history-state\t2\n";
constexpr std::string_view kCheck = "check\t";

class StateWriter {
 public:
  StateWriter& word(std::string_view w) {
    text_ += w;
    return *this;
  }
  StateWriter& field(std::string_view t) {
    text_ += '\t';
    append_escaped(text_, t);
    return *this;
  }
  template <typename Number>
  StateWriter& number(Number n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    text_ += '\t';
    text_.append(digits, end);
    return *this;
  }
  void end() { text_ += '\n'; }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

void write_figures(StateWriter& w, const Figures& f, bool callers);

void write_mark(StateWriter& w, std::string_view record, const CallMark& m) {
  w.word(record).number(m.day).number(m.minutes).field(m.date).field(m.time).field(m.name);
  w.end();
}

// One line's fields, apart by tabs.
struct Fields {
  static constexpr std::size_t kMost = 12;
  std::array<std::string_view, kMost> at{};
  std::size_t count = 0;
  bool split(std::string_view line) {
    count = 0;
    for (;;) {
      if (count == kMost) return false;
      const std::size_t tab = line.find('\t');
      at[count++] = line.substr(0, tab);
      if (tab == std::string_view::npos) return true;
      line.remove_prefix(tab + 1);
    }
  }
};

template <typename Number>
bool number_of(std::string_view t, Number& n) {
  if (t.empty() || t.size() > 20) return false;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), n);
  return error == std::errc() && end == t.data() + t.size();
}

bool hours_of(std::string_view t, std::array<uint64_t, 24>& hours) {
  for (std::size_t h = 0; h < 24; ++h) {
    const std::size_t comma = h < 23 ? t.find(',') : t.size();
    if (comma == std::string_view::npos || !number_of(t.substr(0, comma), hours[h])) return false;
    t.remove_prefix(h < 23 ? comma + 1 : comma);
  }
  return t.empty();
}

bool mark_of(const Fields& f, CallMark& m) {
  return f.count == 6 && number_of(f.at[1], m.day) && number_of(f.at[2], m.minutes) &&
         unescaped_text(f.at[3], m.date) && unescaped_text(f.at[4], m.time) &&
         unescaped_text(f.at[5], m.name);
}

// NAME and CALLS of a caller record into `to`.
bool counted_name(std::string_view escaped, std::string_view count, CallerTable& to) {
  uint64_t calls = 0;
  if (!number_of(count, calls)) return false;
  // Written in name order: each goes in at the end; a name out of order is
  // a damaged state.
  if (plain_escaped_text(escaped)) return to.append(escaped, calls);
  std::string name;
  return unescaped_text(escaped, name) && to.append(name, calls);
}

uint64_t text_hash(std::string_view text) { return XXH3_64bits(text.data(), text.size()); }

// Where the records read go: the archives' figures, or those of a live log.
struct ReadPlace {
  Figures* figures = nullptr;
  MonthFigures* month = nullptr;  // of the last month record
};

// The records of callers, most of a state, are read straight from their
// line, as read_record would read them: empty when `line` is none of them.
std::optional<bool> read_caller_record(std::string_view line, const HistoryState& state,
                                       ReadPlace& at) {
  constexpr std::string_view kMonthCaller = "month-caller\t";
  constexpr std::string_view kCaller = "caller\t";
  // (A comparison of known length, which the compiler does in place.)
  const auto starts_with = [line](std::string_view word) {
    return line.size() >= word.size() && std::memcmp(line.data(), word.data(), word.size()) == 0;
  };
  CallerTable* to = nullptr;
  if (starts_with(kMonthCaller)) {
    if (at.month == nullptr) return false;
    to = &at.month->callers;
    line.remove_prefix(kMonthCaller.size());
  } else if (starts_with(kCaller)) {
    at.month = nullptr;
    if (at.figures != &state.figures) return false;
    to = &at.figures->callers;
    line.remove_prefix(kCaller.size());
  } else {
    return std::nullopt;
  }
  // NAME, a tab and CALLS: a tab in the name (more fields) is no text.
  const std::size_t tab = line.rfind('\t');
  if (tab == std::string_view::npos) return false;
  return counted_name(line.substr(0, tab), line.substr(tab + 1), *to);
}

// One record of the state but those of callers; false for a line out of
// shape or out of place.
bool read_record(const Fields& f, HistoryState& state, ReadPlace& at) {
  const std::string_view r = f.at[0];
  Figures& fig = *at.figures;
  MonthFigures*& month = at.month;
  month = nullptr;
  if (r == "live") {
    if (at.figures != &state.figures || f.count != 5) return false;
    LiveCache& c = state.live.emplace_back();
    at.figures = &c.figures;
    return number_of(f.at[1], c.node) && number_of(f.at[2], c.lines) &&
           number_of(f.at[3], c.first_hash) && number_of(f.at[4], c.hash);
  }
  if (r == "live-end") {
    if (at.figures == &state.figures || f.count != 1) return false;
    // A live log's figures hold no closed month.
    for (const auto& [key, m] : at.figures->months) {
      if (m.closed) return false;
    }
    at.figures = &state.figures;
    return true;
  }
  if (r == "excluded") {
    return f.count == 2 && unescaped_text(f.at[1], state.excluded.emplace_back());
  }
  if (r == "archive") {
    ArchiveHistory& a = state.archives.emplace_back();
    return f.count == 3 && number_of(f.at[1], a.node) && unescaped_text(f.at[2], a.archive);
  }
  if (r == "part") {
    if (state.archives.empty() || f.count != 6 || (f.at[4] != "0" && f.at[4] != "1")) return false;
    HistoryEntry& e = state.archives.back().entries.emplace_back();
    e.call_open = f.at[4] == "1";
    if (f.at[5] != "-") {
      if (!f.at[5].starts_with('=') || !unescaped_text(f.at[5].substr(1), e.held.emplace())) {
        return false;
      }
    }
    return unescaped_text(f.at[1], e.name) && number_of(f.at[2], e.size) &&
           number_of(f.at[3], e.crc);
  }
  if (r == "month") {
    int32_t key = 0;
    if (f.count != 11 || !number_of(f.at[1], key) || (f.at[8] != "0" && f.at[8] != "1")) {
      return false;
    }
    month = &fig.months[key];
    *month = MonthFigures{};
    month->closed = f.at[8] == "1";
    return number_of(f.at[2], month->calls) && number_of(f.at[3], month->minutes) &&
           number_of(f.at[4], month->new_users) && number_of(f.at[5], month->downloads) &&
           number_of(f.at[6], month->uploads) && hours_of(f.at[7], month->hours) &&
           number_of(f.at[9], month->top_calls) && unescaped_text(f.at[10], month->top_name);
  }
  if (r == "day") {
    int32_t day = 0;
    return f.count == 3 && number_of(f.at[1], day) && number_of(f.at[2], fig.days[day]);
  }
  if (r == "closed-day") {
    return f.count == 3 && number_of(f.at[1], fig.closed_day) &&
           number_of(f.at[2], fig.closed_day_calls);
  }
  if (r == "longest") return mark_of(f, fig.longest);
  if (r == "first") return mark_of(f, fig.first);
  return false;
}

}  // namespace

namespace {

// The live logs' records after those of the parts, and the check.
std::string finish_text(StateWriter& w, const std::vector<LiveCache>& live);

}  // namespace

std::string history_state_text(const HistoryState& state) {
  StateWriter w;
  w.word(kHeader);
  for (const std::string& name : state.excluded) {
    w.word("excluded").field(name);
    w.end();
  }
  for (const ArchiveHistory& a : state.archives) {
    w.word("archive").number(a.node).field(a.archive);
    w.end();
    for (const HistoryEntry& e : a.entries) {
      w.word("part").field(e.name).number(e.size).number(e.crc).number(e.call_open ? 1 : 0);
      w.word(e.held ? "\t=" + escaped_text(*e.held) : "\t-");
      w.end();
    }
  }
  write_figures(w, state.figures, true);
  return finish_text(w, state.live);
}

std::string history_state_text(std::string_view parts_text, const std::vector<LiveCache>& live) {
  StateWriter w;
  w.word(parts_text);
  return finish_text(w, live);
}

namespace {

std::string finish_text(StateWriter& w, const std::vector<LiveCache>& live) {
  for (const LiveCache& c : live) {
    w.word("live").number(c.node).number(c.lines).number(c.first_hash).number(c.hash);
    w.end();
    write_figures(w, c.figures, false);
    w.word("live-end");
    w.end();
  }
  char check[24];
  std::snprintf(check, sizeof check, "%016llX\n",
                static_cast<unsigned long long>(text_hash(w.text())));
  w.word(kCheck).word(check);
  return std::move(w.text());
}

// `callers`: with the callers of all time, which a live log's figures do
// not keep (LiveCache).
void write_figures(StateWriter& w, const Figures& f, bool callers) {
  for (const auto& [key, m] : f.months) {
    w.word("month").number(key).number(m.calls).number(m.minutes).number(m.new_users);
    w.number(m.downloads).number(m.uploads);
    std::string hours;
    for (std::size_t h = 0; h < 24; ++h) {
      if (h > 0) hours += ',';
      hours += std::to_string(m.hours[h]);
    }
    w.word("\t").word(hours).number(m.closed ? 1 : 0).number(m.top_calls).field(m.top_name);
    w.end();
    for (const auto& [name, calls] : m.callers) {
      w.word("month-caller").field(name).number(calls);
      w.end();
    }
  }
  for (const auto& [name, calls] : f.callers) {
    if (!callers) break;
    w.word("caller").field(name).number(calls);
    w.end();
  }
  for (const auto& [day, calls] : f.days) {
    w.word("day").number(day).number(calls);
    w.end();
  }
  w.word("closed-day").number(f.closed_day).number(f.closed_day_calls);
  w.end();
  write_mark(w, "longest", f.longest);
  write_mark(w, "first", f.first);
}

}  // namespace

bool read_history_state(std::string_view text, HistoryState& state, std::size_t* parts_end) {
  state = HistoryState{};
  // The check line ends the file: "check", a tab, 16 digits and a line end.
  constexpr std::size_t kDigits = 16;
  constexpr std::size_t kCheckLine = kCheck.size() + kDigits + 1;
  if (!text.starts_with(kHeader) || text.size() < kHeader.size() + kCheckLine) return false;
  const std::string_view body = text.substr(0, text.size() - kCheckLine);
  const std::string_view check = text.substr(body.size());
  uint64_t hash = 0;
  const std::string_view digits = check.substr(kCheck.size(), kDigits);
  if (!check.starts_with(kCheck) || !check.ends_with('\n') || !body.ends_with('\n') ||
      digits.find_first_not_of("0123456789ABCDEF") != std::string_view::npos ||
      std::from_chars(digits.data(), digits.data() + kDigits, hash, 16).ptr !=
          digits.data() + kDigits ||
      hash != text_hash(body)) {
    return false;
  }
  Fields f;
  ReadPlace at{&state.figures};
  std::size_t parts = body.size();
  for (std::string_view rest = body.substr(kHeader.size()); !rest.empty();) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (const std::optional<bool> read = read_caller_record(line, state, at)) {
      if (*read) continue;
      state = HistoryState{};
      return false;
    }
    if (!f.split(line) || !read_record(f, state, at)) {
      state = HistoryState{};
      return false;
    }
    if (f.at[0] == "live" && parts == body.size()) {
      parts = static_cast<std::size_t>(line.data() - text.data());
    }
  }
  if (parts_end != nullptr) *parts_end = parts;
  if (at.figures != &state.figures) state = HistoryState{};  // a live log's records not ended
  return at.figures == &state.figures;
}

}  // namespace norvane
