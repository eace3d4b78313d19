#include "stats/call_record.h"

#include <bit>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "stats/log_scan.h"
#include "textrt/text.h"

namespace norvane {

using textrt::is_digit;

namespace {

std::string_view trim_left(std::string_view t) {
  const std::size_t first = t.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : t.substr(first);
}

std::string_view trim_right(std::string_view t) {
  const std::size_t last = t.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : t.substr(0, last + 1);
}

std::string_view trim(std::string_view t) { return trim_right(trim_left(t)); }

// The number of blanks `t` begins with, eight at a time.
std::size_t leading_blanks(std::string_view t) {
  std::size_t k = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kEightBlanks = 0x2020202020202020;
    for (uint64_t word; k + 8 <= t.size(); k += 8) {
      std::memcpy(&word, t.data() + k, 8);
      if (word != kEightBlanks)
        return k + static_cast<std::size_t>(std::countr_zero(word ^ kEightBlanks) / 8);
    }
  }
  while (k < t.size() && t[k] == ' ') ++k;
  return k;
}

bool digits_at(std::string_view t, std::size_t at, std::size_t n) {
  if (t.size() < at + n) return false;
  for (std::size_t k = at; k < at + n; ++k) {
    if (!is_digit(t[k])) return false;
  }
  return true;
}

int two_digits(std::string_view t, std::size_t at) {
  return (t[at] - '0') * 10 + (t[at + 1] - '0');
}

// "MM-DD-YY (HH:MM)" at the start of a line: a logon or logoff line.
bool is_dated(std::string_view line) {
  return line.size() >= 16 && digits_at(line, 0, 2) && line[2] == '-' && digits_at(line, 3, 2) &&
         line[5] == '-' && digits_at(line, 6, 2) && line[8] == ' ' && line[9] == '(' &&
         digits_at(line, 10, 2) && line[12] == ':' && digits_at(line, 13, 2) && line[15] == ')';
}

// The minute of the day of "HH:MM" at `at`, or -1.
int32_t clock_minute(std::string_view t, std::size_t at) {
  if (!digits_at(t, at, 2) || t.size() < at + 5 || t[at + 2] != ':' || !digits_at(t, at + 3, 2)) {
    return -1;
  }
  const int hour = two_digits(t, at);
  const int minute = two_digits(t, at + 3);
  return hour < 24 && minute < 60 ? hour * 60 + minute : -1;
}

// The first place of " " and `word` in `t`, or npos. Looks for the word
// and then the blank before it: a search led by the blank would stop at
// every blank of the line.
std::size_t find_after_blank(std::string_view t, std::string_view word, std::size_t from = 0) {
  for (std::size_t k = t.find(word, from + 1); k != std::string_view::npos;
       k = t.find(word, k + 1)) {
    if (t[k - 1] == ' ') return k - 1;
  }
  return std::string_view::npos;
}

// The time of " at HH:MM" in an event text, else the line's own time stamp.
int32_t event_minute(std::string_view text, int32_t stamp) {
  const std::size_t at = find_after_blank(text, "at ");
  if (at == std::string_view::npos) return stamp;
  const int32_t minute = clock_minute(text, at + 4);
  return minute >= 0 ? minute : stamp;
}

// The whole number of the digits at the start of `t` (blanks before them
// skipped), or -1 when there are none. Stays within int32_t.
int32_t leading_number(std::string_view t) {
  t = trim_left(t);
  int64_t value = -1;
  for (char c : t) {
    if (!is_digit(c)) break;
    value = (value < 0 ? 0 : value) * 10 + (c - '0');
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

// The end of a connect speed in parentheses at body[p] == '(': digits with an
// optional "E", or "Local"; the position of its ")" or npos.
std::size_t speed_end(std::string_view body, std::size_t p) {
  std::size_t k = p + 1;
  if (body.substr(k).starts_with("Local)")) return k + 5;
  const std::size_t first_digit = k;
  while (k < body.size() && is_digit(body[k])) ++k;
  if (k == first_digit) return std::string_view::npos;
  if (k < body.size() && body[k] == 'E') ++k;
  return k < body.size() && body[k] == ')' ? k : std::string_view::npos;
}

int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

void CallRecord::clear() {
  node = 0;
  date.clear();
  time.clear();
  name.clear();
  city.clear();
  speed.clear();
  graphics = -1;
  minutes = -1;
  doors.clear();
  files.clear();
  downloads = uploads = messages = comments = bulletins = 0;
  paged = chat = new_user = false;
  ending = CallEnding::NotClosed;
  end_date.clear();
  end_time.clear();
}

std::size_t text_end(std::string_view line) {
  std::size_t end = line.size();
#if defined(__SSE2__)
  // 32 bytes at a time from the end: a record padded to its width ends in
  // fewer blanks than that, so one look nearly always finds its text.
  const __m128i blanks = _mm_set1_epi8(' ');
  for (; end >= 32; end -= 32) {
    const char* p = line.data() + end - 32;
    const auto low = static_cast<uint32_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), blanks)));
    const auto high = static_cast<uint32_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), blanks)));
    const uint32_t others = ~(low | high << 16);  // bit k: p[k] is not a blank
    if (others != 0) return end - static_cast<std::size_t>(std::countl_zero(others));
  }
#endif
  return content_end(line.substr(0, end));
}

int32_t day_number(std::string_view d) {
  if (d.size() != 8 || !digits_at(d, 0, 2) || d[2] != '-' || !digits_at(d, 3, 2) || d[5] != '-' ||
      !digits_at(d, 6, 2)) {
    return INT32_MIN;
  }
  const int month = two_digits(d, 0);
  const int day = two_digits(d, 3);
  const int yy = two_digits(d, 6);
  if (month < 1 || month > 12 || day < 1 || day > 31) return INT32_MIN;
  const int year = full_year(yy);
  return static_cast<int32_t>(
      days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)));
}

std::string date_of_day(int32_t day) {
  // The inverse of days_from_civil.
  const int64_t z = int64_t{day} + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
  const auto yy = static_cast<unsigned>(((y % 100) + 100) % 100);
  std::string text = "00-00-00";
  text[0] = static_cast<char>('0' + m / 10);
  text[1] = static_cast<char>('0' + m % 10);
  text[3] = static_cast<char>('0' + d / 10);
  text[4] = static_cast<char>('0' + d % 10);
  text[6] = static_cast<char>('0' + yy / 10);
  text[7] = static_cast<char>('0' + yy % 10);
  return text;
}

void CallReader::start_log(int node) {
  end_log();
  log_node_ = node;
}

void CallReader::end_log() {
  if (open_) finish(CallEnding::NotClosed);
  hand_over();
}

void CallReader::hand_over() {
  const std::size_t n = completed_;
  completed_ = 0;
  for (std::size_t i = 0; i < n; ++i) sink_(batch_[i]);
  if (open_ && n > 0) std::swap(batch_[0], batch_[n]);
}

void CallReader::finish(CallEnding ending) {
  batch_[completed_].ending = ending;
  open_ = false;
  ++completed_;
  if (completed_ == batch_limit_) hand_over();
}

void CallReader::read_line(std::string_view line) {
  if (line.empty()) return;
  if (line[0] == ' ') {
    if (open_) event(line);
  } else if (is_dated(line)) {
    logon(line);
  }
}

// A dated line: a line with a connect speed after the name starts a call, a
// logoff line closes the open call; any other (a missed connection) is
// passed over.
void CallReader::logon(std::string_view line) {
  std::string_view rest = line.substr(16, text_end(line) - 16);
  int node = log_node_;
  if (rest.size() >= 3 && rest[0] == ' ' && rest[1] == '(' && is_digit(rest[2])) {
    std::size_t k = 2;
    int32_t number = 0;
    while (k < rest.size() && is_digit(rest[k]) && number < 100000) {
      number = number * 10 + (rest[k] - '0');
      ++k;
    }
    if (k < rest.size() && rest[k] == ')') {
      node = number;
      rest = rest.substr(k + 1);
    }
  }
  const std::string_view body = trim(rest);
  for (std::size_t p = find_after_blank(body, "("); p != std::string_view::npos;
       p = find_after_blank(body, "(", p + 1)) {
    const std::size_t end = speed_end(body, p + 1);
    if (end == std::string_view::npos) continue;
    if (open_) finish(CallEnding::NotClosed);
    if (batch_.size() == completed_) batch_.emplace_back();
    CallRecord& c = batch_[completed_];
    c.clear();
    open_ = true;
    door_pending_ = false;
    c.node = node;
    c.date = line.substr(0, 8);
    c.time = line.substr(10, 5);
    c.name = trim_right(body.substr(0, p));
    c.speed = body.substr(p + 2, end - p - 2);
    std::string_view after = body.substr(end + 1);
    if (after.starts_with(" (G)")) {
      c.graphics = 1;
      after.remove_prefix(4);
    } else if (after.starts_with(" (N)")) {
      c.graphics = 0;
      after.remove_prefix(4);
    }
    after = trim(after);
    if (after.find("NEW USER") != std::string_view::npos) {
      c.new_user = true;
      if (after == "* NEW USER *") after = {};
    }
    c.city = after;
    return;
  }
  // No connect speed: a logoff line, or a missed connection.
  const bool normal = body.find("Off Normally") != std::string_view::npos;
  if (normal || body.find("Off Abnormally") != std::string_view::npos) {
    if (!open_) return;
    CallRecord& c = batch_[completed_];
    c.end_date = line.substr(0, 8);
    c.end_time = line.substr(10, 5);
    finish(normal ? CallEnding::Normal : CallEnding::Abnormal);
  }
}

namespace {

// What an event line a call keeps is, by the text it begins with.
enum class EventKind {
  None,
  File,
  Door,
  Paged,
  Back,
  Bulletin,
  Minutes,
  Message,
  Comment,
  Chat,
  NewUser,
  Star,  // "*" ... "NEW USER" ... "*"
};

struct EventStart {
  EventKind kind = EventKind::None;
  std::size_t length = 0;  // of the text it begins with
};

template <std::size_t N>
EventStart begins(std::string_view t, const char (&prefix)[N], EventKind kind) {
  return t.starts_with(std::string_view(prefix, N - 1)) ? EventStart{kind, N - 1} : EventStart{};
}

// The kind of an event text from its first bytes; most event lines ("=>
// CONNECT", "Caller Number", "Batch Dnld", a conference joined) are none.
EventStart event_start(std::string_view t) {
  switch (t[0]) {
    case '(':
      if (t.size() >= 4 && (t[1] == 'D' || t[1] == 'U') && t[2] == ')' && t[3] == ' ') {
        return {EventKind::File, 4};
      }
      return {};
    case 'O':
      if (EventStart e = begins(t, "Opened Door (", EventKind::Door); e.length) return e;
      if (EventStart e = begins(t, "Opened DOOR (", EventKind::Door); e.length) return e;
      return begins(t, "Operator Paged", EventKind::Paged);
    case 'B':
      if (EventStart e = begins(t, "Back from DOS", EventKind::Back); e.length) return e;
      return begins(t, "Bulletin", EventKind::Bulletin);
    case 'M':
      if (EventStart e = begins(t, "Minutes Used", EventKind::Minutes); e.length) return e;
      return begins(t, "Message Left", EventKind::Message);
    case 'C':
      return begins(t, "Comment", EventKind::Comment);
    case 'S':
      return begins(t, "Sysop CHAT", EventKind::Chat);
    case 'N':
      if (EventStart e = begins(t, "Node CHAT ent", EventKind::Chat); e.length) return e;
      return begins(t, "NEW USER", EventKind::NewUser);
    case '*':
      return {EventKind::Star, 1};
    default:
      return {};
  }
}

}  // namespace

// An indented line inside a call. Later versions of the board cut the text at
// column 53 and end the line with the time as "HH:MM:SS".
void CallReader::event(std::string_view line) {
  const std::size_t first = leading_blanks(line);
  if (first == line.size()) return;
  const EventStart start = event_start(line.substr(first));
  if (start.kind == EventKind::None) return;
  std::string_view text = line.substr(0, text_end(line));
  int32_t stamp = -1;
  const std::size_t n = text.size();
  if (n >= 9 && text[n - 9] == ' ' && text[n - 3] == ':' && digits_at(text, n - 2, 2)) {
    stamp = clock_minute(text, n - 8);
    if (stamp >= 0) text = trim_right(text.substr(0, n - 9));
  }
  // The text is the line's from `first` up to its blanks and time stamp: it
  // still begins as the line does when it is as long as that beginning.
  if (text.size() < first + start.length) return;
  text.remove_prefix(first);
  CallRecord& c = batch_[completed_];
  switch (start.kind) {
    case EventKind::File: {
      FileTransfer& f = c.files.emplace_back();
      f.direction = text[1];
      const std::string_view rest = trim_left(text.substr(4));
      f.name = rest.substr(0, rest.find(' '));
      if (const std::size_t u = find_after_blank(text, "using ");
          u != std::string_view::npos && u + 7 < text.size() && text[u + 7] != ' ') {
        f.protocol = text[u + 7];
      }
      if (const std::size_t r = text.find("CPS="); r != std::string_view::npos) {
        f.cps = leading_number(text.substr(r + 4));
      }
      f.completed = text.find("Completed") != std::string_view::npos;
      if (f.completed) (f.direction == 'D' ? c.downloads : c.uploads) += 1;
      break;
    }
    case EventKind::Door: {
      DoorVisit& d = c.doors.emplace_back();
      const std::string_view rest = text.substr(13);
      d.name = rest.substr(0, rest.find(')'));
      d.opened_at = event_minute(text, stamp);
      door_pending_ = true;
      break;
    }
    case EventKind::Paged:
      c.paged = true;
      break;
    case EventKind::Back:
      // Closes the door opened last, once; its minutes when both times are known.
      if (door_pending_) {
        DoorVisit& d = c.doors.back();
        const int32_t back = event_minute(text, stamp);
        if (back >= 0 && d.opened_at >= 0) d.minutes = (back - d.opened_at + 1440) % 1440;
        door_pending_ = false;
      }
      break;
    case EventKind::Bulletin:
      c.bulletins += 1;
      break;
    case EventKind::Minutes:
      if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        const int32_t minutes = leading_number(text.substr(colon + 1));
        if (minutes >= 0) c.minutes = minutes;
      }
      break;
    case EventKind::Message:
      c.messages += 1;
      break;
    case EventKind::Comment:
      c.comments += 1;
      break;
    case EventKind::Chat:
      c.chat = true;
      break;
    case EventKind::NewUser:
      c.new_user = true;
      break;
    case EventKind::Star:
      if (text.find("NEW USER") != std::string_view::npos) c.new_user = true;
      break;
    case EventKind::None:
      break;
  }
}

}  // namespace norvane
