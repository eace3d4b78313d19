#include "stats/log_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "stats/call_feed.h"
#include "stats/call_lists.h"
#include "stats/call_record.h"
#include "stats/door_tally.h"
#include "stats/history.h"
#include "stats/hour_tally.h"
#include "stats/pair_filter.h"
#include "stats/status_screen.h"
#include "stats/transfer_tally.h"
#include "textrt/bulk_access.h"
#include "textrt/plain_lines.h"
#include "textrt/statements.h"

namespace norvane {

using textrt::FileMode;
using textrt::is_digit;

namespace {

bool is_transfer_protocol(char c) { return c == 'z' || c == 'Z' || c == 'p' || c == 'P'; }

// markers_at takes the first marker that matches at a position: no text of
// the table may begin with another.
constexpr bool no_text_begins_another() {
  for (const Marker& a : kMarkers) {
    for (const Marker& b : kMarkers) {
      if (&a != &b && a.text.starts_with(b.text)) return false;
    }
  }
  return true;
}
static_assert(no_text_begins_another());

// Up to the first eight bytes of a text as one word in the machine's byte
// order, and the mask of the bytes it holds: most markers are told apart by
// one comparison.
struct Prefix {
  uint64_t bytes = 0;
  uint64_t mask = 0;
};

constexpr Prefix prefix_of(std::string_view text) {
  Prefix p;
  for (std::size_t k = 0; k < text.size() && k < 8; ++k) {
    const int shift = std::endian::native == std::endian::little ? 8 * static_cast<int>(k)
                                                                 : 56 - 8 * static_cast<int>(k);
    p.bytes |= uint64_t{static_cast<unsigned char>(text[k])} << shift;
    p.mask |= uint64_t{0xff} << shift;
  }
  return p;
}

// The markers of kMarkers by their first byte, each with its prefix, so
// that a flagged position needs one table row: the markers starting with byte
// c are by_first[c].markers[0 .. count).
struct IndexedMarker {
  Prefix prefix;
  Prefix second;  // bytes 8 to 15 of the text, none when it is shorter
  const Marker* marker = nullptr;
};

constexpr bool texts_fit_two_words() {
  for (const Marker& m : kMarkers) {
    if (m.text.size() > 16) return false;
  }
  return true;
}
static_assert(texts_fit_two_words());

struct FirstByteRow {
  std::array<IndexedMarker, 3> markers{};
  std::size_t count = 0;
};

constexpr std::array<FirstByteRow, 256> kByFirstByte = [] {
  std::array<FirstByteRow, 256> rows{};
  for (const Marker& m : kMarkers) {
    FirstByteRow& row = rows[static_cast<unsigned char>(m.text[0])];
    row.markers[row.count++] = {prefix_of(m.text),
                                m.text.size() > 8 ? prefix_of(m.text.substr(8)) : Prefix{}, &m};
  }
  return rows;
}();

// The marker's text at the start of `rest`: as two masked words where 16
// bytes are left, byte by byte near the line's end.
inline bool starts_with_text(std::string_view rest, const IndexedMarker& m) {
  const std::string_view text = m.marker->text;
  if (rest.size() >= 16) {
    uint64_t first;
    uint64_t second;
    std::memcpy(&first, rest.data(), sizeof first);
    std::memcpy(&second, rest.data() + 8, sizeof second);
    return (first & m.prefix.mask) == m.prefix.bytes && (second & m.second.mask) == m.second.bytes;
  }
  return rest.starts_with(text);
}

// The speeds of kSpeeds by their digit count, each as the number its digits
// make: with the count, which tells "(09600)" from "(9600)", it names it.
constexpr std::size_t kMostDigits = 6;

struct SpeedValue {
  uint32_t value;
  uint32_t bit;
  bool error_corrected;
};

struct SpeedIndex {
  std::array<std::array<SpeedValue, std::size(kSpeeds)>, kMostDigits + 1> by_digits{};
  std::array<uint8_t, kMostDigits + 1> count{};
};

constexpr SpeedIndex kSpeedsByDigits = [] {
  SpeedIndex index;
  for (const Speed& speed : kSpeeds) {
    uint32_t value = 0;
    for (char c : speed.digits) value = value * 10 + static_cast<uint32_t>(c - '0');
    const std::size_t n = speed.digits.size();
    index.by_digits[n][index.count[n]++] = {value, speed.bit, speed.error_corrected};
  }
  return index;
}();

// The connect speed that starts with the "(" at `rest[0]`, or 0.
uint32_t speed_marker(std::string_view rest) {
  std::size_t end = 1;
  uint32_t value = 0;
  while (end < rest.size() && is_digit(rest[end])) {
    if (end <= kMostDigits) value = value * 10 + static_cast<uint32_t>(rest[end] - '0');
    ++end;
  }
  const std::size_t digits = end - 1;
  if (digits > kMostDigits || kSpeedsByDigits.count[digits] == 0 || end >= rest.size()) return 0;
  const bool plain = rest[end] == ')';
  const bool error_corrected = rest.substr(end).starts_with("E)");
  if (!plain && !error_corrected) return 0;
  for (uint8_t k = 0; k < kSpeedsByDigits.count[digits]; ++k) {
    const SpeedValue& speed = kSpeedsByDigits.by_digits[digits][k];
    if (value == speed.value && (plain || speed.error_corrected)) return speed.bit;
  }
  return 0;
}

// The marker that starts at line[i], where the filter flagged a pair. No
// marker text begins with another, so at most one matches at a position.
uint32_t markers_at(std::string_view line, std::size_t i) {
  const std::string_view rest(line.data() + i, line.size() - i);  // i is within the line
  if (rest.size() < 2) return 0;
  const auto c = static_cast<unsigned char>(rest[0]);
  if (c == '(' && is_digit(rest[1])) return speed_marker(rest);
  const FirstByteRow& row = kByFirstByte[c];
  for (std::size_t k = 0; k < row.count; ++k) {
    const Marker& m = *row.markers[k].marker;
    if (!starts_with_text(rest, row.markers[k])) continue;
    if (m.blank_before && (i == 0 || line[i - 1] != ' ')) return 0;
    if (m.protocol_follows &&
        !(rest.size() > m.text.size() && is_transfer_protocol(rest[m.text.size()]))) {
      return 0;
    }
    return m.bit;
  }
  return 0;
}

// Rows 1 to 3: one speed counter, a call (shown with the log being read),
// and the hour tally to come.
void speed_line(StatsRun& run, Single& counter, Single speed_class) {
  counter += 1;
  run.totals.total_calls += 1;
  show_call_counted(run);
  run.scan.hour_pending = 1;
  show_speed_counters(run);
  run.scan.speed_class = speed_class;
}

// The node of a call is the digit in column 19 of its " (G) " line; one
// character never reads as a number out of range.
void node_tally(StatsRun& run) {
  std::string_view line = run.scan.log_line;
  const Single node = textrt::parse_number(line.size() >= 19 ? line.substr(18, 1) : "");
  auto& calls = run.totals.node_calls;
  if (node < 2) {
    calls[0] += 1;
  } else if (node == 2) {
    calls[1] += 1;
  } else if (node == 3) {
    calls[2] += 1;
  }
  show_node_calls(run);
}

// The minute number, the total and the average: a number beyond the Single
// range, a total that overflows and an average over no calls each fail and
// keep the value before.
void minutes_step(StatsRun& run) {
  textrt::Statements st(run.rt);
  ScanState& s = run.scan;
  CallTotals& t = run.totals;
  const int p = textrt::text_find(s.log_line, ":");
  st.let(s.minute_number,
         [&] { return textrt::parse_number(std::string_view(s.log_line).substr(p, 4)); });
  st.let(t.minutes_total,
         [&] { return textrt::store(static_cast<double>(t.minutes_total) + s.minute_number); });
  st.let(t.minutes_average,
         [&] { return textrt::floor_value(textrt::divide(t.minutes_total, t.total_calls)); });
  show_minutes(run);
}

// A one-row action: add 1 to the count of its place, then show it.
void count_and_show(StatsRun& run, const CountPlace& place) {
  run.totals.*place.count += 1;
  show_count(run, place);
}

// Keeps the latest date of a line that begins "mm-dd-yy".
void note_call_date(ScanState& s) {
  const Text& l = s.log_line;
  if (l.size() < 8 || l[2] != '-' || l[5] != '-') return;
  for (int i : {0, 1, 3, 4, 6, 7}) {
    if (!textrt::is_digit(l[static_cast<std::size_t>(i)])) return;
  }
  auto two = [&](int i) {
    return (l[static_cast<std::size_t>(i)] - '0') * 10 + (l[static_cast<std::size_t>(i) + 1] - '0');
  };
  const int yy = two(6);
  const int day = full_year(yy) * 10000 + two(0) * 100 + two(3);
  s.last_call_day = std::max(s.last_call_day, day);
}

// The date of the bulletin head: the first dated line of the run, and today
// as mm-dd-yy; on every dated line, the latest date of a call.
void date_step(StatsRun& run) {
  ScanState& s = run.scan;
  if (s.log_line.size() < 3 || s.log_line[2] != '-') return;
  note_call_date(s);
  if (s.date_found != 0) return;
  s.first_log_date = textrt::text_left(s.log_line, 8);
  s.date_found = 1;
  s.report_date = textrt::short_date(run.rt.today_text());
  show_date_found(run);
}

}  // namespace

bool filter_flags(char first, char second) {
  unsigned char bytes[33] = {static_cast<unsigned char>(first), static_cast<unsigned char>(second)};
  return (portable_pair_filter().starts(bytes) & 1) != 0;
}

uint32_t find_markers(std::string_view line, const PairFilter& filter) {
  uint32_t found = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t n = line.size();
  // Spans that overlap by one byte, so that every pair lies in one.
  for (std::size_t at = 0; at + 1 < n; at += kLongestSpan - 1) {
    uint64_t starts = filter.span_starts(bytes + at, std::min(n - at, kLongestSpan));
    for (; starts != 0; starts &= starts - 1) {
      found |= markers_at(line, at + static_cast<std::size_t>(std::countr_zero(starts)));
    }
  }
  return found;
}

namespace {
// The form every line goes through, chosen before the first.
const PairFilter& kScanFilter = best_pair_filter();
}  // namespace

uint32_t find_markers(std::string_view line) { return find_markers(line, kScanFilter); }

void classify_line(StatsRun& run, uint32_t m) {
  // Most lines hold no marker, and then only a pending hour could act.
  if (m == 0 && run.scan.hour_pending != 1) return;
  CallTotals& t = run.totals;
  if (m & kMark1200) speed_line(run, t.calls_1200, 1200);
  if (m & kMark2400) speed_line(run, t.calls_2400, 2400);
  if (m & kMark9600Group) speed_line(run, t.calls_9600, 9600);
  if (m & kMarkBulletin) count_and_show(run, kPlaces.bulletins_read);
  if (m & kMarkAnsi) {
    count_and_show(run, kPlaces.ansi_selected);
    node_tally(run);
  }
  if (m & kMarkMessage) count_and_show(run, kPlaces.messages_left);
  if (m & kMarkPaged) count_and_show(run, kPlaces.sysop_paged);
  if (m & kMarkDoor) {
    count_and_show(run, kPlaces.doors_entered);
    tally_door(run);
  }
  if (m & kMarkMinutes) minutes_step(run);
  if (m & kMarkDownload) count_and_show(run, kPlaces.downloads);
  if (m & kMarkUpload) count_and_show(run, kPlaces.uploads);
  if (m & kMarkAbnormal) t.abnormal_logoffs += 1;
  if (m & kMarkComment) count_and_show(run, kPlaces.comments_left);
  if (m & kMark300) {
    t.calls_300 += 1;
    show_speed_counters(run);
  }
  if (m & kMarkNewUser) count_and_show(run, kPlaces.new_users);
  if (m & kMarkTransfer) {
    place_transfer_line(run);
    tally_transfer(run);
  }
  if (m & kMarkNodeChat) count_and_show(run, kPlaces.node_chats);
  if (run.scan.hour_pending == 1) {
    run.scan.hour_pending = 0;
    tally_hour(run);
  }
}

namespace {

// What the scan does with a line just read into `log_line`.
void take_line(StatsRun& run) {
  ScanState& s = run.scan;
  s.lines_read += 1;
  show_lines_read(run);
  date_step(run);
  // One pass finds the markers and "Sorry,".
  const uint32_t markers = find_markers(s.log_line);
  if ((markers & kMarkSorry) == 0) classify_line(run, markers);
}

// The lines the scan has taken and the call reader is yet to read, handed to
// it some at a time, so that the reader's code runs line after line instead
// of between the scan's; at the latest when the lines are left, also when
// the run ends inside the scan of a line: the reader then has read every
// line up to that one, as it would have read them one by one.
class PendingCallLines {
 public:
  explicit PendingCallLines(StatsRun& run) : run_(run) {}
  ~PendingCallLines() { hand_over(); }
  PendingCallLines(const PendingCallLines&) = delete;
  PendingCallLines& operator=(const PendingCallLines&) = delete;

  // `line` must stay valid, in the log's buffer, until it is handed over.
  void add(std::string_view line) {
    lines_[count_++] = line;
    if (count_ == kLines) hand_over();
  }

  void hand_over() {
    if (count_ == 0) return;
    give_call_lines(run_, std::span(lines_.data(), count_));
    count_ = 0;
  }

 private:
  static constexpr std::size_t kLines = 128;
  StatsRun& run_;
  std::array<std::string_view, kLines> lines_;
  std::size_t count_ = 0;
};

// The plain lines (textrt/plain_lines.h) at the log's read position, taken
// straight from its buffer as the read loop would take them: each one the
// read statement's and, for all but the last, the end test's step, which
// cannot fail with a plain line after it. Returns false when there was none,
// and the loop reads its next line itself.
// With `kCalls` each line also goes to the call reader, as the loop's own
// read would send it, through `feed` when the reader has a thread of its own;
// `first` is whether the log's first line is yet to come.
template <bool kCalls>
bool take_plain_lines(StatsRun& run, [[maybe_unused]] bool& first,
                      [[maybe_unused]] CallFeed* feed) {
  textrt::Runtime& rt = run.rt;
  textrt::BulkAccess bulk(rt);
  const std::string_view bytes = bulk.unread_bytes_if_any(kInputFile);
  std::size_t lines = 0;
  // The read statement's and the end test's steps of a line and the scan's.
  const auto take = [&](std::string_view line) {
    rt.statements_left_out(lines == 0 ? 1 : 2, 0);  // the end test before, the read
    bulk.count_line_read();
    run.scan.log_line.assign(line);
    take_line(run);
    ++lines;
  };
  std::size_t taken = 0;
  // The lines stand in the log's buffer until they are skipped, below.
  std::optional<PendingCallLines> call_lines;
  if constexpr (!kCalls) {
    taken = textrt::visit_plain_lines(bytes, [&](std::string_view line) {
      take(line);
      return true;
    });
  } else {
    if (feed == nullptr) call_lines.emplace(run);
    // The lines the history's stored cache counts, after one it was given
    // here, go through the plain scan's steps alone, in a loop of their own.
    CountedLines counted(run.history);
    for (;;) {
      uint64_t to_count = 0;
      taken += textrt::visit_plain_lines(bytes.substr(taken), [&](std::string_view line) {
        if (first && run.history != nullptr) {
          history_live_first_line(*run.history, static_cast<int>(run.scan.current_node), line);
        }
        first = false;
        if (feed != nullptr) {
          feed->add(line);
        } else if (counted.may_count()) {
          call_lines->hand_over();
          give_call_line(run, line, true);
          to_count = counted.after(line);
        } else {
          call_lines->add(line);
        }
        take(line);
        return to_count == 0;
      });
      if (to_count == 0) break;  // no line is left
      uint64_t left = to_count;
      taken += textrt::visit_plain_lines(bytes.substr(taken), [&](std::string_view line) {
        take(line);
        return --left > 0;
      });
      counted.commit(to_count - left, bytes.data() + taken);
      if (left > 0) break;
    }
  }
  call_lines.reset();
  if (lines == 0) return false;
  if constexpr (kCalls) {
    if (run.history != nullptr) watch_live_flush(*run.history);
  }
  bulk.skip_bytes(kInputFile, taken);
  return true;
}

// One node's log from its first line to its end. With `kCalls` every line
// read also goes to the call reader; the choice is made once per log, so the
// plain scan has no cost for it.
template <bool kCalls>
void scan_log(StatsRun& run, textrt::Statements& st, [[maybe_unused]] CallFeed* feed = nullptr) {
  ScanState& s = run.scan;
  bool first = true;
  do {
    if (take_plain_lines<kCalls>(run, first, feed)) continue;
    if constexpr (kCalls) {
      // One step, as the plain read is: a line the read did not replace is
      // not read again by the call reader.
      bool read = false;
      st.step([&] {
        run.rt.read_line(kInputFile, s.log_line);
        read = true;
      });
      if (read && first && run.history != nullptr) {
        history_live_first_line(*run.history, static_cast<int>(s.current_node), s.log_line);
      }
      first = first && !read;
      if (read && feed != nullptr) {
        feed->add(s.log_line);
      } else if (read) {
        give_call_line(run, s.log_line, false);
      }
    } else {
      st.read_line(kInputFile, s.log_line);
    }
    take_line(run);
  } while (!st.at_end(kInputFile));
}

}  // namespace

void scan_node_logs(StatsRun& run) {
  textrt::Statements st(run.rt);
  ScanState& s = run.scan;
  // The call reader on a thread of its own, unless the history watches the
  // lines, which it hashes in the log's buffer. Between the logs, and when
  // the run ends inside one, the reader has read every line given it.
  std::optional<CallFeed> feed;
  if (run.calls != nullptr && run.calls->on_own_thread() &&
      !(run.history != nullptr && run.history->watch)) {
    feed.emplace(run.calls->reader);
  }
  for (s.current_node = 1; s.current_node <= 3; s.current_node += 1) {
    const Text& node_log = run.config.node_log[static_cast<int>(s.current_node) - 1];
    s.log_line = node_log;
    if (s.log_line == "NONE") continue;
    st.open_file(node_log, kInputFile, FileMode::Input);
    if (run.calls != nullptr) {
      run.calls->reader.start_log(static_cast<int>(s.current_node));
      scan_log<true>(run, st, feed ? &*feed : nullptr);
      if (feed) feed->drain();
      run.calls->reader.end_log();
    } else {
      scan_log<false>(run, st);
    }
    st.close_file({kInputFile});
  }
}

}  // namespace norvane
