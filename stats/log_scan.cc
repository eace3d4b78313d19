#include "stats/log_scan.h"

#include <array>
#include <cstring>

#include "stats/door_tally.h"
#include "stats/hour_tally.h"
#include "stats/status_screen.h"
#include "stats/transfer_tally.h"
#include "textrt/statements.h"

namespace norvane {

using textrt::FileMode;

namespace {

// Connect speeds of the 9600 group, as the log writes them in parentheses.
constexpr std::string_view kFastSpeeds[] = {"9600",  "12000", "14400", "16800", "19200",
                                            "21600", "24000", "26400", "28800", "31200",
                                            "33600", "38400", "57600", "115200"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The markers that start with the "(" at `rest[0]`; `after_blank` tells
// whether a blank stands before it.
uint32_t paren_markers(std::string_view rest, bool after_blank) {
  if (rest.starts_with("(G) ")) return after_blank ? kMarkAnsi : 0;
  if (rest.starts_with("(D) ")) return kMarkDownload;
  if (rest.starts_with("(U) ")) return kMarkUpload;
  std::size_t end = 1;
  while (end < rest.size() && is_digit(rest[end])) ++end;
  std::string_view digits = rest.substr(1, end - 1);
  if (digits.empty() || end >= rest.size()) return 0;
  bool plain = rest[end] == ')';
  bool error_corrected = rest.substr(end).starts_with("E)");
  if (!plain && !error_corrected) return 0;
  for (std::string_view speed : kFastSpeeds) {
    if (digits == speed) return kMark9600Group;
  }
  if (!plain) return 0;
  if (digits == "1200") return kMark1200;
  if (digits == "2400") return kMark2400;
  if (digits == "300") return kMark300;
  return 0;
}

bool is_transfer_protocol(char c) { return c == 'z' || c == 'Z' || c == 'p' || c == 'P'; }

// Sixteen bytes of a line, compared all at once.
using Block = unsigned char __attribute__((vector_size(16)));

// 0xff at each of the 16 positions from p where the first two bytes of a
// marker stand (of " (G) " and " using " the two after the blank), else 0;
// reads p[0..16]. The pairs: "(" and a digit, "(G", "(D", "(U", "Bu", "Me",
// "Mi", "Op", "Ab", "Co", "NE", "No" and "us".
Block pair_starts(const unsigned char* p) {
  Block a;
  Block b;
  std::memcpy(&a, p, sizeof a);
  std::memcpy(&b, p + 1, sizeof b);
  auto is = [](Block v, unsigned char c) { return reinterpret_cast<Block>(v == c); };
  const Block digit = reinterpret_cast<Block>(b - '0' < 10);
  return (is(a, '(') & (digit | is(b, 'G') | is(b, 'D') | is(b, 'U'))) | (is(a, 'B') & is(b, 'u')) |
         (is(a, 'M') & (is(b, 'e') | is(b, 'i'))) | (is(a, 'O') & is(b, 'p')) |
         (is(a, 'A') & is(b, 'b')) | (is(a, 'C') & is(b, 'o')) |
         (is(a, 'N') & (is(b, 'E') | is(b, 'o'))) | (is(a, 'u') & is(b, 's'));
}

// The markers that start at line[i], where a pair of pair_starts stands.
uint32_t markers_at(std::string_view line, std::size_t i) {
  std::string_view rest = line.substr(i);
  switch (line[i]) {
    case '(':
      return paren_markers(rest, i > 0 && line[i - 1] == ' ');
    case 'B':
      return rest.starts_with("Bulletin") ? kMarkBulletin : 0;
    case 'M':
      if (rest.starts_with("Message Left:")) return kMarkMessage;
      return rest.starts_with("Minutes Used") ? kMarkMinutes : 0;
    case 'O':
      if (rest.starts_with("Operator Paged")) return kMarkPaged;
      return rest.starts_with("Opened Door") || rest.starts_with("Opened DOOR") ? kMarkDoor : 0;
    case 'A':
      return rest.starts_with("Abnormally") ? kMarkAbnormal : 0;
    case 'C':
      return rest.starts_with("Comment") ? kMarkComment : 0;
    case 'N':
      if (rest.starts_with("NEW USER")) return kMarkNewUser;
      return rest.starts_with("Node CHAT ent") ? kMarkNodeChat : 0;
    case 'u':
      return i > 0 && line[i - 1] == ' ' && rest.starts_with("using ") && rest.size() > 6 &&
                     is_transfer_protocol(rest[6])
                 ? kMarkTransfer
                 : 0;
    default:
      return 0;
  }
}

// The length of `line` without its trailing blanks, which no marker starts
// in. Log records are padded with blanks, eight at a time are skipped.
std::size_t content_end(std::string_view line) {
  constexpr uint64_t kEightBlanks = 0x2020202020202020;
  std::size_t end = line.size();
  for (uint64_t word; end >= 8; end -= 8) {
    std::memcpy(&word, line.data() + end - 8, 8);
    if (word != kEightBlanks) break;
  }
  while (end > 0 && line[end - 1] == ' ') --end;
  return end;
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

// The date of the bulletin head: the first dated line of the run, and today
// as mm-dd-yy.
void date_step(StatsRun& run) {
  ScanState& s = run.scan;
  if (s.log_line.size() < 3 || s.log_line[2] != '-' || s.date_found != 0) return;
  s.first_log_date = textrt::text_left(s.log_line, 8);
  s.date_found = 1;
  Text today = run.rt.today_text();
  s.report_date = textrt::text_left(today, 2) + "-" + textrt::text_mid(today, 4, 2) + "-" +
                  textrt::text_right(today, 2);
  show_date_found(run);
}

}  // namespace

uint32_t find_markers(std::string_view line) {
  uint32_t found = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t end = content_end(line);  // a pair starts before end - 1
  for (std::size_t at = 0; at + 1 < end; at += 16) {
    unsigned char last[17] = {};  // the line's last bytes, padded with NULs
    const unsigned char* block = bytes + at;
    if (at + 17 > line.size())
      block = static_cast<unsigned char*>(std::memcpy(last, block, line.size() - at));
    const Block starts = pair_starts(block);
    uint64_t halves[2];
    std::memcpy(halves, &starts, sizeof halves);
    for (std::size_t half = 0; half < 16; half += 8) {
      if (halves[half / 8] == 0) continue;
      for (std::size_t k = half; k < half + 8; ++k) {
        if (starts[k] != 0 && at + k + 1 < end) found |= markers_at(line, at + k);
      }
    }
  }
  return found;
}

void classify_line(StatsRun& run) {
  CallTotals& t = run.totals;
  const uint32_t m = find_markers(run.scan.log_line);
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

void scan_node_logs(StatsRun& run) {
  textrt::Statements st(run.rt);
  ScanState& s = run.scan;
  for (s.current_node = 1; s.current_node <= 3; s.current_node += 1) {
    const Text& node_log = run.config.node_log[static_cast<int>(s.current_node) - 1];
    s.log_line = node_log;
    if (s.log_line == "NONE") continue;
    st.open_file(node_log, kInputFile, FileMode::Input);
    do {
      st.read_line(kInputFile, s.log_line);
      s.lines_read += 1;
      show_lines_read(run);
      date_step(run);
      if (s.log_line.find("Sorry,") == Text::npos) classify_line(run);
    } while (!st.at_end(kInputFile));
    st.close_file({kInputFile});
  }
}

}  // namespace norvane
