/*
 * Takes in each call once and keeps what the call bulletins need. The reader in CallRun hands
 * every call to take, which writes its JSON line and feeds the lists and the history where these
 * are present. CallLists fixes its periods in the constructor; add then tallies callers per
 * period, under numbers from a hash table of names, and holds the last callers in a bounded heap.
 * top and last_callers sort copies, so they leave the gathered data as it was.
 */
#include "stats/call_lists.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "stats/call_lines.h"
#include "stats/history_figures.h"
#include "textrt/text.h"

namespace norvane {

namespace {

// The value a top list ranks by, and the one shown beside it.
struct TopMeasure {
  uint32_t CallerTally::*value;
  uint32_t CallerTally::*beside;
};

// Indexed by ListKind, so the order matters. LastCallers has no entry, and top returns before it
// would look for one.
constexpr TopMeasure kMeasures[] = {
    {&CallerTally::calls, &CallerTally::minutes},       // TopCallers
    {&CallerTally::minutes, &CallerTally::calls},       // TopMinutes
    {&CallerTally::downloads, &CallerTally::calls},     // TopDownloaders
    {&CallerTally::uploads, &CallerTally::calls},       // TopUploaders
    {&CallerTally::doors, &CallerTally::door_minutes},  // TopDoors
};

// Minutes of -1, for a value the log does not give, add nothing. The sum is made in 64 bits and
// stays at 4294967295 rather than wrapping to a small count.
uint32_t add_capped(uint32_t a, int64_t b) {
  if (b <= 0) return a;
  const uint64_t sum = uint64_t{a} + static_cast<uint64_t>(b);
  return sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}

// Newer calls compare greater: by day, minute, then the order read.
template <typename Call>
bool older(const Call& a, const Call& b) {
  // `order` differs from call to call, so no two calls tie and sorting has a single possible
  // result.
  if (a.day != b.day) return a.day < b.day;
  if (a.minute != b.minute) return a.minute < b.minute;
  return a.order < b.order;
}

// The heap keeps the oldest of the kept calls on top.
template <typename Call>
bool newer(const Call& a, const Call& b) {
  // The standard heap functions put the greatest element on top; with the comparison reversed,
  // that is the oldest call.
  return older(b, a);
}

// "13:45" gives 13 * 60 + 45 = 825. A text of another shape counts as midnight, so its call is
// still kept but sorts to the start of its day.
int32_t minute_of(std::string_view hh_mm) {
  if (hh_mm.size() != 5 || !textrt::is_digit(hh_mm[0]) || !textrt::is_digit(hh_mm[1]) ||
      !textrt::is_digit(hh_mm[3]) || !textrt::is_digit(hh_mm[4])) {
    return 0;
  }
  return ((hh_mm[0] - '0') * 10 + (hh_mm[1] - '0')) * 60 + (hh_mm[3] - '0') * 10 + (hh_mm[4] - '0');
}

}  // namespace

std::string call_flags(const CallRecord& c) {
  std::string flags = kNoFlags;
  // In the order of `kFlagLetters`. The loop runs by the length of `kNoFlags`, so that text, the
  // letters and this array must grow together.
  const bool did[] = {c.new_user,
                      c.downloads > 0,
                      c.uploads > 0,
                      c.messages > 0,
                      !c.doors.empty(),
                      c.paged,
                      c.ending != CallEnding::Normal};
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (did[i]) flags[i] = kFlagLetters[i];
  }
  return flags;
}

CallLists::CallLists(const CallSettings& settings, int32_t today) : settings_(settings) {
  for (std::size_t k = 0; k < kListKinds; ++k) {
    const ListSetting& l = settings_.lists[k];
    PeriodTable p;
    switch (l.period.kind) {
      case Period::All:
        break;
      case Period::AllTime:
        p.all_time = true;
        break;
      case Period::Today:
        p.from = p.to = today;
        break;
      case Period::Week:
        // Seven days with today included: for day 100, days 94 to 100.
        p.from = today - 6;
        p.to = today;
        break;
      case Period::Month: {
        const std::string date = date_of_day(today);
        // Characters 3 and 4 of the date are the day of the month; "01" in their place turns 03-17
        // of a year into 03-01 of the same year.
        p.from = day_number(date.substr(0, 3) + "01" + date.substr(5));
        p.to = today;
        break;
      }
      case Period::Range:
        p.from = l.period.from;
        p.to = l.period.to;
        break;
    }
    // Lists with the same period share one table, so each call is tallied once for them. All and
    // AllTime have equal bounds and differ only in `all_time`, which lets archived calls in, so
    // the flag must be compared too.
    std::size_t t = 0;
    while (t < periods_.size() && (periods_[t].from != p.from || periods_[t].to != p.to ||
                                   periods_[t].all_time != p.all_time)) {
      ++t;
    }
    if (t == periods_.size()) periods_.push_back(p);
    period_of_[k] = t;
    // The last callers need no tallies, only the period's bounds.
    if (l.on && static_cast<ListKind>(k) != ListKind::LastCallers) periods_[t].tallied = true;
  }
  // The size must be a power of two for the masks in caller_number; doubling keeps it one.
  slots_.resize(1024);
}

namespace {

// Eight bytes at a time, each word mixed in by a multiply.
uint64_t name_hash(std::string_view name) {
  constexpr uint64_t kMix = 0xff51afd7ed558ccdull;
  // The length is mixed in first because the tail is padded with zero bytes: names that differ
  // only in zero bytes at the end still start from different values.
  uint64_t h = 0x9e3779b97f4a7c15ull ^ name.size();
  const char* p = name.data();
  std::size_t left = name.size();
  for (uint64_t word; left >= 8; p += 8, left -= 8) {
    std::memcpy(&word, p, 8);
    h = (h ^ word) * kMix;
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p, left);
  h = (h ^ tail) * kMix;
  return h ^ (h >> 29);
}

}  // namespace

bool CallLists::excluded(std::string_view name) const {
  for (const std::string& e : settings_.excluded) {
    // Folding keeps the length: a name of another length is not compared.
    if (e.size() != name.size()) continue;
    // Only the call's name is folded here, so the settings must hold the excluded names already
    // folded.
    std::size_t i = 0;
    while (i < name.size() && fold_name_byte(name[i]) == e[i]) ++i;
    if (i == name.size()) return true;
  }
  return false;
}

// Numbers run from 0 in the order names are first seen, and index both `names_` and each period's
// tallies.
uint32_t CallLists::caller_number(const std::string& name) {
  const auto hash = static_cast<uint32_t>(name_hash(name));
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    NameSlot& slot = slots_[i];
    // Slots store the number plus one, so 0 marks a free slot, and reaching one proves the name is
    // new.
    if (slot.number == 0) break;
    if (slot.hash == hash && names_[slot.number - 1] == name) return slot.number - 1;
  }
  const auto number = static_cast<uint32_t>(names_.size());
  names_.push_back(name);
  // At most half the slots are in use, so every probe meets a free one and ends. With 1024 slots,
  // the 513th name brings 2048.
  if (names_.size() * 2 > slots_.size()) {
    // Twice the slots, every name placed anew.
    std::vector<NameSlot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const NameSlot& s : old) {
      if (s.number == 0) continue;
      std::size_t i = s.hash & (slots_.size() - 1);
      while (slots_[i].number != 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = s;
    }
  }
  // Searched afresh, since the table may have grown and the place found above belonged to the old
  // size.
  std::size_t i = hash & (slots_.size() - 1);
  while (slots_[i].number != 0) i = (i + 1) & (slots_.size() - 1);
  slots_[i] = {hash, number + 1};
  return number;
}

void CallLists::add(const CallRecord& call, bool archived) {
  // Excluded calls count as well; the count also serves as the `order` that separates calls of the
  // same minute.
  ++calls_read_;
  if (excluded(call.name)) return;
  // The calls of a log come day after day: a date is read once.
  if (call.date != day_date_) {
    day_date_ = call.date;
    day_ = day_number(call.date);
  }
  const int32_t day = day_;
  bool numbered = false;
  uint32_t number = 0;
  for (PeriodTable& p : periods_) {
    if (day < p.from || day > p.to || (archived && !p.all_time)) continue;
    p.any_call = true;
    if (!p.tallied) continue;
    // A name gets its number only when a tallied period takes the call, and one lookup serves all
    // periods.
    if (!numbered) {
      number = caller_number(call.name);
      numbered = true;
    }
    // A period may have missed callers numbered for another one. The gap fills with empty tallies,
    // which top passes over.
    if (p.tallies.size() <= number) p.tallies.resize(names_.size());
    CallerTally& c = p.tallies[number];
    c.calls = add_capped(c.calls, 1);
    c.minutes = add_capped(c.minutes, call.minutes);
    c.downloads = add_capped(c.downloads, call.downloads);
    c.uploads = add_capped(c.uploads, call.uploads);
    c.doors = add_capped(c.doors, static_cast<int64_t>(call.doors.size()));
    for (const DoorVisit& d : call.doors) c.door_minutes = add_capped(c.door_minutes, d.minutes);
  }
  const ListSetting& last = setting(ListKind::LastCallers);
  const PeriodTable& lp = periods_[period_of_[index(ListKind::LastCallers)]];
  if (!last.on || day < lp.from || day > lp.to || (archived && !lp.all_time)) return;
  // The heap moves only these small places; the texts stay put in `last_`, reached through `slot`.
  LastPlace probe;
  probe.day = day;
  probe.minute = minute_of(call.time);
  probe.order = calls_read_;
  const auto limit = static_cast<std::size_t>(last.count);
  if (last_heap_.size() == limit) {
    // With the list full, a call must be newer than the oldest one kept, or it changes nothing.
    if (!older(last_heap_.front(), probe)) return;
    // The oldest call makes room; its storage is filled with the new one.
    std::pop_heap(last_heap_.begin(), last_heap_.end(), newer<LastPlace>);
    probe.slot = last_heap_.back().slot;
    last_heap_.back() = probe;
  } else {
    probe.slot = last_.size();
    last_.emplace_back();
    last_heap_.push_back(probe);
  }
  std::push_heap(last_heap_.begin(), last_heap_.end(), newer<LastPlace>);
  LastCall& entry = last_[probe.slot];
  entry.day = probe.day;
  entry.minute = probe.minute;
  entry.order = probe.order;
  entry.node = call.node;
  entry.date = call.date;
  entry.time = call.time;
  entry.name = call.name;
  entry.speed = call.speed;
  entry.city = call.city;
  entry.flags = call_flags(call);
}

std::string CallLists::period_text(ListKind kind) const {
  const ListSetting& l = setting(kind);
  const std::string from = date_of_day(first_day(kind));
  const std::string to = date_of_day(last_day(kind));
  switch (l.period.kind) {
    case Period::All:
      return "ALL CALLS";
    case Period::AllTime:
      return "ALL TIME";
    case Period::Today:
      return "TODAY, " + to;
    case Period::Week:
      return "LAST 7 DAYS, " + from + " TO " + to;
    case Period::Month:
      return "THIS MONTH, " + from + " TO " + to;
    case Period::Range:
      break;
  }
  return from + " TO " + to;
}

std::vector<ListRow> CallLists::top(ListKind kind) const {
  std::vector<ListRow> rows;
  if (kind == ListKind::LastCallers) return rows;
  const TopMeasure& m = kMeasures[index(kind)];
  const PeriodTable& p = periods_[period_of_[index(kind)]];
  for (std::size_t n = 0; n < p.tallies.size(); ++n) {
    const CallerTally& c = p.tallies[n];
    // Callers with nothing to rank by are left out, so a list can be empty though calls were
    // tallied.
    if (c.*m.value > 0) rows.push_back({names_[n], c.*m.value, c.*m.beside});
  }
  const auto by_rank = [](const ListRow& a, const ListRow& b) {
    if (a.value != b.value) return a.value > b.value;
    // Equal values go by name, so the ranking does not depend on the order of the log.
    return a.name < b.name;
  };
  // With 7 rows and a count of 10, 7 are kept; without the limit the sort would run past the end.
  // Only the kept part is sorted, and the rest is cut off.
  const std::size_t keep = std::min(rows.size(), static_cast<std::size_t>(setting(kind).count));
  std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(keep), rows.end(),
                    by_rank);
  rows.resize(keep);
  return rows;
}

std::vector<LastCall> CallLists::last_callers() const {
  std::vector<LastCall> calls = last_;
  // Reused slots leave `last_` in no useful order. Sorting puts the oldest call first and the
  // newest at the bottom.
  std::sort(calls.begin(), calls.end(), older<LastCall>);
  return calls;
}

CallRun::CallRun(const std::string& path, const textrt::FileMaker& files,
                 const CallSettings* settings, int32_t today)
    : reader([this](const CallRecord& call) { take(call); }, CallReader::kScanBatch),
      lines_path(path) {
  if (!lines_path.empty()) lines_error = lines.open(lines_path, files);
  if (settings != nullptr && settings->any_list()) lists.emplace(*settings, today);
}

void CallRun::take(const CallRecord& call) {
  ++calls;
  if (!lines_path.empty()) {
    // Room is taken for the longest the line could be; `used` then reports the bytes really
    // written.
    char* const at = lines.room(call_json_bound(call));
    lines.used(static_cast<std::size_t>(write_call_json(call, at) - at));
  }
  if (lists) lists->add(call);
  if (history != nullptr) history->add(call);
}

}  // namespace norvane
