// The scan of the callers logs: each configured node's log read line by line,
// every line counted, dated and classified by the marker texts it holds.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "stats/run_state.h"

namespace norvane {

// The markers a log line may hold, one bit per row of the classification,
// in the order the rows act.
inline constexpr uint32_t kMark1200 = 1u << 0;  // "(1200)"
inline constexpr uint32_t kMark2400 = 1u << 1;  // "(2400)"
inline constexpr uint32_t kMark9600Group =
    1u << 2;  // "(9600)" ... "(115200)", each also with "E" before ")"
inline constexpr uint32_t kMarkBulletin = 1u << 3;   // "Bulletin"
inline constexpr uint32_t kMarkAnsi = 1u << 4;       // " (G) "
inline constexpr uint32_t kMarkMessage = 1u << 5;    // "Message Left:"
inline constexpr uint32_t kMarkPaged = 1u << 6;      // "Operator Paged"
inline constexpr uint32_t kMarkDoor = 1u << 7;       // "Opened Door", "Opened DOOR"
inline constexpr uint32_t kMarkMinutes = 1u << 8;    // "Minutes Used"
inline constexpr uint32_t kMarkDownload = 1u << 9;   // "(D) "
inline constexpr uint32_t kMarkUpload = 1u << 10;    // "(U) "
inline constexpr uint32_t kMarkAbnormal = 1u << 11;  // "Abnormally"
inline constexpr uint32_t kMarkComment = 1u << 12;   // "Comment"
inline constexpr uint32_t kMark300 = 1u << 13;       // "(300)"
inline constexpr uint32_t kMarkNewUser = 1u << 14;   // "NEW USER"
inline constexpr uint32_t kMarkTransfer = 1u << 15;  // " using " then z, Z, p or P
inline constexpr uint32_t kMarkNodeChat = 1u << 16;  // "Node CHAT ent"
// Not a row: a line that holds "Sorry," is counted and dated, not classified.
inline constexpr uint32_t kMarkSorry = 1u << 17;

// A marker text, found anywhere in a line in exact case. `blank_before`: a
// blank must stand right before the text; `protocol_follows`: one of the
// transfer protocols z, Z, p or P must follow it.
struct Marker {
  std::string_view text;
  uint32_t bit;
  bool blank_before = false;
  bool protocol_follows = false;
};

// Every marker but the connect speeds. The scan's fast filter looks for the
// first two bytes of each. Columns: text, bit, blank before, protocol follows.
inline constexpr Marker kMarkers[] = {
    {"Bulletin", kMarkBulletin},
    {"(G) ", kMarkAnsi, true},
    {"Message Left:", kMarkMessage},
    {"Operator Paged", kMarkPaged},
    {"Opened Door", kMarkDoor},
    {"Opened DOOR", kMarkDoor},
    {"Minutes Used", kMarkMinutes},
    {"(D) ", kMarkDownload},
    {"(U) ", kMarkUpload},
    {"Abnormally", kMarkAbnormal},
    {"Comment", kMarkComment},
    {"NEW USER", kMarkNewUser},
    {"using ", kMarkTransfer, true, true},
    {"Node CHAT ent", kMarkNodeChat},
    {"Sorry,", kMarkSorry},
};

// A connect speed: "(", the digits, ")"; a speed of the 9600 group also
// with "E" before the ")" (error correction).
struct Speed {
  std::string_view digits;
  uint32_t bit;
  bool error_corrected = false;
};

inline constexpr Speed kSpeeds[] = {
    {"300", kMark300},
    {"1200", kMark1200},
    {"2400", kMark2400},
    {"9600", kMark9600Group, true},
    {"12000", kMark9600Group, true},
    {"14400", kMark9600Group, true},
    {"16800", kMark9600Group, true},
    {"19200", kMark9600Group, true},
    {"21600", kMark9600Group, true},
    {"24000", kMark9600Group, true},
    {"26400", kMark9600Group, true},
    {"28800", kMark9600Group, true},
    {"31200", kMark9600Group, true},
    {"33600", kMark9600Group, true},
    {"38400", kMark9600Group, true},
    {"57600", kMark9600Group, true},
    {"115200", kMark9600Group, true},
};

// True when the fast filter of find_markers flags a position whose bytes are
// `first` and `second`: the first two bytes of a marker, or "(" and a digit.
bool filter_flags(char first, char second);

// The length of `line` without its trailing blanks, which no marker starts
// in. Log records are padded with blanks; eight at a time are skipped.
inline std::size_t content_end(std::string_view line) {
  constexpr uint64_t kEightBlanks = 0x2020202020202020;
  std::size_t end = line.size();
  for (uint64_t word; end >= 8; end -= 8) {
    std::memcpy(&word, line.data() + end - 8, 8);
    if (word != kEightBlanks) break;
  }
  while (end > 0 && line[end - 1] == ' ') --end;
  return end;
}

// Every marker that occurs anywhere in `line`, exact case, in one pass with
// the widest filter the processor runs; or with `filter` (stats/pair_filter.h).
uint32_t find_markers(std::string_view line);
struct PairFilter;
uint32_t find_markers(std::string_view line, const PairFilter& filter);

// Scans nodes 1, 2 and 3 in order; a node whose log line is exactly "NONE"
// is left out. A log that cannot be opened still runs its loop, and every
// pass logs two failures until the trap ends the run.
void scan_node_logs(StatsRun& run);

// Counts what `log_line` reports, row by row in the order of the markers,
// each row once however often its marker occurs; a call line is tallied by
// its hour after all its other markers. `markers` is find_markers of the line.
void classify_line(StatsRun& run, uint32_t markers);
inline void classify_line(StatsRun& run) { classify_line(run, find_markers(run.scan.log_line)); }

}  // namespace norvane
