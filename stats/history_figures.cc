#include "stats/history_figures.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>

#include "textrt/text.h"

namespace norvane {

namespace {

bool earlier(const CallMark& a, int32_t day, const std::string& time) {
  return std::tie(a.day, a.time) < std::tie(day, time);
}

// Up to the first eight bytes of a name as one number, the first byte
// highest, the missing bytes 0: names of other such numbers are in the
// order of their numbers.
[[gnu::always_inline]] inline uint64_t name_key(std::string_view name) {
  uint64_t key = 0;
  if (name.size() >= 8) {
    std::memcpy(&key, name.data(), sizeof key);
    return std::endian::native == std::endian::little ? __builtin_bswap64(key) : key;
  }
  for (std::size_t k = 0; k < name.size(); ++k) {
    key |= uint64_t{static_cast<unsigned char>(name[k])} << (56 - 8 * k);
  }
  return key;
}

// The order of std::string's operator<, most names told apart by their
// first eight bytes in one comparison.
[[gnu::always_inline]] inline int name_order(std::string_view a, std::string_view b) {
  const uint64_t ka = name_key(a);
  const uint64_t kb = name_key(b);
  if (ka != kb) return ka < kb ? -1 : 1;
  // The same first bytes, as far as the shorter goes when it has fewer
  // than eight: the rest decides.
  if (a.size() <= 8 || b.size() <= 8) return a.size() < b.size() ? -1 : a.size() > b.size();
  return a.substr(8).compare(b.substr(8));
}

}  // namespace

void CallerTable::add(std::string_view name, uint64_t calls) {
  const auto at = std::lower_bound(
      entries_.begin(), entries_.end(), name,
      [](const Entry& e, std::string_view n) { return name_order(e.first, n) < 0; });
  if (at != entries_.end() && at->first == name) {
    at->second += calls;
  } else {
    entries_.emplace(at, std::string(name), calls);
  }
}

bool CallerTable::append(std::string_view name, uint64_t calls) {
  if (!entries_.empty() && name_order(entries_.back().first, name) >= 0) return false;
  entries_.emplace_back(name, calls);
  return true;
}

void CallerTable::merge(const CallerTable& other) {
  // First the names both hold, in place; then, when `other` has names of its
  // own, the table grows and is filled from its end, each of its entries
  // moved once.
  std::size_t missing = 0;
  auto at = entries_.begin();
  for (const auto& [name, calls] : other.entries_) {
    int order = -1;
    while (at != entries_.end() && (order = name_order(at->first, name)) < 0) ++at;
    if (at != entries_.end() && order == 0) {
      at->second += calls;
      ++at;
    } else {
      ++missing;
    }
  }
  if (missing == 0) return;
  std::size_t i = entries_.size();
  std::size_t j = other.entries_.size();
  std::size_t k = i + missing;
  entries_.resize(k);
  // Once every name of its own is in, the rest stands where it was.
  while (k > i) {
    const Entry& o = other.entries_[j - 1];
    const int order = i > 0 ? name_order(o.first, entries_[i - 1].first) : 1;
    if (order < 0) {
      entries_[--k] = std::move(entries_[--i]);
      continue;
    }
    if (order == 0) {
      // Summed in the first walk.
      entries_[--k] = std::move(entries_[--i]);
    } else {
      entries_[--k] = o;
    }
    --j;
  }
}

void Figures::add(const CallRecord& call) {
  const int32_t day = day_number(call.date);
  if (day == INT32_MIN) return;
  MonthFigures& m = months[month_of(call.date)];
  m.calls += 1;
  if (call.minutes > 0) m.minutes += static_cast<uint64_t>(call.minutes);
  m.new_users += call.new_user ? 1 : 0;
  m.downloads += static_cast<uint64_t>(call.downloads);
  m.uploads += static_cast<uint64_t>(call.uploads);
  const std::string_view t = call.time;
  if (t.size() >= 2 && textrt::is_digit(t[0]) && textrt::is_digit(t[1])) {
    const int hour = (t[0] - '0') * 10 + (t[1] - '0');
    if (hour < 24) m.hours[static_cast<std::size_t>(hour)] += 1;
  }
  m.callers.add(call.name);
  callers.add(call.name);
  days[day] += 1;
  if (call.minutes > longest.minutes) {
    longest = {day, call.date, call.time, call.name, call.minutes};
  }
  if (first.minutes == -1 || earlier({day, "", call.time, "", 0}, first.day, first.time)) {
    first = {day, call.date, call.time, call.name, call.minutes < 0 ? 0 : call.minutes};
  }
}

void MonthFigures::add_counts(const MonthFigures& o) {
  calls += o.calls;
  minutes += o.minutes;
  new_users += o.new_users;
  downloads += o.downloads;
  uploads += o.uploads;
  for (std::size_t h = 0; h < 24; ++h) hours[h] += o.hours[h];
}

void Figures::merge(const Figures& other) {
  for (const auto& [key, o] : other.months) {
    MonthFigures& m = months[key];
    m.add_counts(o);
    m.callers.merge(o.callers);
    // A closed month met again keeps the top caller it had, unless the
    // other's is ahead of it.
    if (o.closed && (!m.closed || o.top_calls > m.top_calls)) {
      m.top_name = o.top_name;
      m.top_calls = o.top_calls;
    }
    m.closed = m.closed || o.closed;
  }
  for (const auto& [day, calls] : other.days) days[day] += calls;
  callers.merge(other.callers);
  if (other.closed_day_calls > closed_day_calls ||
      (other.closed_day_calls == closed_day_calls && other.closed_day < closed_day)) {
    closed_day = other.closed_day;
    closed_day_calls = other.closed_day_calls;
  }
  if (other.longest.minutes > longest.minutes) longest = other.longest;
  if (other.first.minutes != -1 &&
      (first.minutes == -1 || earlier(other.first, first.day, first.time))) {
    first = other.first;
  }
}

MonthRow month_row(int32_t month, const MonthFigures& figures,
                   const std::vector<std::string>& excluded, const CallerTable* callers) {
  MonthRow row;
  row.month = month;
  row.figures = &figures;
  if (figures.closed) {
    row.top_caller = figures.top_name;
    row.top_calls = figures.top_calls;
  }
  for (std::size_t h = 0; h < 24; ++h) {
    if (figures.hours[h] > 0 &&
        (row.busiest_hour < 0 || figures.hours[h] > figures.hours[row.busiest_hour])) {
      row.busiest_hour = static_cast<int>(h);
    }
  }
  // The table is in name order: the first of the most calls wins a tie.
  std::string folded;
  for (const auto& [name, calls] : callers != nullptr ? *callers : figures.callers) {
    if (calls <= row.top_calls) continue;
    folded = name;
    for (char& c : folded) c = textrt::fold(c);
    if (std::find(excluded.begin(), excluded.end(), folded) != excluded.end()) continue;
    {
      row.top_caller = name;
      row.top_calls = calls;
    }
  }
  return row;
}

std::string month_text(int32_t month) {
  std::string text = std::to_string(month / 100) + "-00";
  const int m = month % 100;
  text[text.size() - 2] = static_cast<char>('0' + m / 10);
  text[text.size() - 1] = static_cast<char>('0' + m % 10);
  return text;
}

std::pair<int32_t, uint64_t> busiest_day(const Figures& figures) {
  // The closed days all come before the others.
  std::pair<int32_t, uint64_t> best{figures.closed_day, figures.closed_day_calls};
  for (const auto& [day, calls] : figures.days) {
    if (calls > best.second) best = {day, calls};
  }
  return best;
}

void close_figures(Figures& figures, int32_t month, int32_t day,
                   const std::vector<std::string>& excluded) {
  for (auto& [key, m] : figures.months) {
    if (key >= month) break;
    if (m.closed) continue;
    const MonthRow row = month_row(key, m, excluded);
    m.top_name = std::string(row.top_caller);
    m.top_calls = row.top_calls;
    m.callers.clear();
    m.closed = true;
  }
  for (auto it = figures.days.begin(); it != figures.days.end() && it->first < day;) {
    if (it->second > figures.closed_day_calls) {
      figures.closed_day = it->first;
      figures.closed_day_calls = it->second;
    }
    it = figures.days.erase(it);
  }
}

int32_t month_of(std::string_view d) {
  if (day_number(d) == INT32_MIN) return 0;
  const int month = (d[0] - '0') * 10 + (d[1] - '0');
  const int yy = (d[6] - '0') * 10 + (d[7] - '0');
  return full_year(yy) * 100 + month;
}

std::string escaped_text(std::string_view bytes) {
  std::string out;
  append_escaped(out, bytes);
  return out;
}

void append_escaped(std::string& out, std::string_view bytes) {
  constexpr char kHex[] = "0123456789ABCDEF";
  unsigned other = 0;
  for (const unsigned char c : bytes) other |= static_cast<unsigned>(c == '%' || c < 32 || c > 126);
  if (other == 0) {
    out += bytes;
    return;
  }
  for (unsigned char b : bytes) {
    if (b >= 32 && b <= 126 && b != '%') {
      out += static_cast<char>(b);
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
}

bool plain_escaped_text(std::string_view text) {
  const std::size_t n = text.size();
  if (n < 8) {
    unsigned other = 0;
    for (const unsigned char c : text)
      other |= static_cast<unsigned>(c == '%' || c < 32 || c > 126);
    return other == 0;
  }
  // Eight bytes at a time, the last eight too, which may overlap the word
  // before: whether any is below 32, above 126 or "%".
  constexpr uint64_t kOnes = 0x0101010101010101;
  uint64_t found = 0;
  const auto look = [&](std::size_t at) {
    uint64_t w;
    std::memcpy(&w, text.data() + at, sizeof w);
    const uint64_t percent = w ^ (kOnes * '%');
    found |= ((w - kOnes * 32) & ~w) | (w + kOnes) | w | ((percent - kOnes) & ~percent);
  };
  for (std::size_t at = 0; at + 8 < n; at += 8) look(at);
  look(n - 8);
  return (found & (kOnes * 0x80)) == 0;
}

bool unescaped_text(std::string_view text, std::string& bytes) {
  const auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Most texts are of bytes that stand for themselves.
  if (plain_escaped_text(text)) {
    bytes.assign(text);
    return true;
  }
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c != '%') {
      if (c < 32 || c > 126) return false;
      bytes += static_cast<char>(c);
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int hi = hex(text[i + 1]);
    const int lo = hex(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    bytes += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

}  // namespace norvane
