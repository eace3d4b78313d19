// The board's history read back from kesti's archives: for each node the
// archive beside its log (the log's name up to the first "." and ".ZIP"),
// every archive part in the order it was added, then the live log, as one
// run of lines through the call reader. The trim-point line, which ends one
// part and begins the next part or the live log, counts once. A state file
// keeps what each part gave, by its name, size and CRC, so that a later run
// reads only the parts it has not seen.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stats/call_lists.h"
#include "stats/call_record.h"
#include "stats/history_figures.h"
#include "stats/run_state.h"

namespace norvane {

// The file number the archive parts are read under.
inline constexpr int kHistoryFile = 3;

// One archive part as read, and the state of the reading after it.
struct HistoryEntry {
  std::string name;
  uint64_t size = 0;
  uint32_t crc = 0;
  bool call_open = false;           // a call was still open after its lines
  std::optional<std::string> held;  // the last line read, not yet given to the reader;
                                    // kept for an archive's last part alone
  bool operator==(const HistoryEntry&) const = default;
};

// The parts of one archive as read, in the order they were added.
struct ArchiveHistory {
  std::string archive;  // the host path
  int node = 0;
  std::vector<HistoryEntry> entries;
  bool operator==(const ArchiveHistory&) const = default;
};

// A live log's first lines as a night before counted them: how many, the
// hash of the first line and of them all (each line's text and CR LF, XXH3),
// and the figures of their calls, no call being open after the last, but
// their callers of all time, which are the sums of the months'. It is taken
// only once the same lines have been read again to the same hash.
struct LiveCache {
  int node = 0;
  uint64_t lines = 0;
  uint64_t first_hash = 0;
  uint64_t hash = 0;
  Figures figures;
  bool operator==(const LiveCache&) const = default;
};

// What the state file holds: every archive's parts as read, and the
// figures of all their calls, the months and days before the last part's
// last line closed (close_figures) with the names kept off the lists.
struct HistoryState {
  std::vector<ArchiveHistory> archives;
  Figures figures;
  std::vector<std::string> excluded;
  std::vector<LiveCache> live;  // at most one per node, in node order
  bool operator==(const HistoryState&) const = default;
};

struct History {
  History();
  ~History();
  std::string state_path;                // host path; empty: no state file
  std::vector<std::string> excluded;     // names kept off the top callers, upper case
  std::vector<ArchiveHistory> archives;  // this run's, node by node
  std::optional<HistoryState> stored;    // the state file's, when it could be read; not
                                         // written again when this run leaves it as it was
  HistoryState state;                    // what this run leaves in the state file, but
                                         // the live lines counted (history_state_left)
  std::vector<std::string> told;         // the problems met, told once all is read
  // Per node: the reader of its archive parts, kept until the live log's
  // first line tells whether the held line is the trim-point line.
  std::array<std::unique_ptr<CallReader>, 3> readers;
  std::array<std::optional<std::string>, 3> held;
  std::array<std::optional<std::string>, 3> live_first;  // each live log's first line
  bool state_parts_stored = false;  // this run leaves the stored parts and figures as they were
  // Then the stored figures are the archives' as they stand: they are moved
  // into `archived`, not copied, and the state file's bytes before its live
  // logs' records (stored_text) are written again as they were read.
  bool stored_figures_moved = false;
  std::string stored_text;
  bool state_used = false;  // the figures of the parts read before come from the state file
  std::array<Figures*, 3> targets{};  // where each reader's calls go
  Figures archived;                   // the archives' calls
  Figures live;                       // the live logs' calls, but with the watch
  // With a state file and the scan's call reader serving the history alone,
  // the history watches the live logs' lines (watch_live_logs): each node's
  // calls go to its own figures, and the lines a stored LiveCache counted
  // are only hashed, not read as calls.
  struct LiveWatch;
  std::unique_ptr<LiveWatch> watch;
  struct LiveLines {
    int node = 0;  // whose log is being scanned; 0 before the first line
    uint64_t lines = 0;
    uint64_t skip = 0;  // lines the stored cache counts, still to come
    // The run of lines in the log's buffer not yet hashed.
    const char* run_begin = nullptr;
    const char* run_end = nullptr;
  } live_lines;
  std::array<Figures, 3> live_nodes;
  Figures total;                        // both, once finish_history has run
  std::vector<std::string> table_rows;  // the monthly table's rows, made for the first copy
  // The call lists of ALL TIME, which take the archives' calls too: then
  // every part is read, and the calls of the part being read wait in
  // `pending` until it has been read to its end.
  class CallLists* lists = nullptr;
  std::vector<CallRecord> pending;
  uint64_t entries_read = 0;
  uint64_t entries_kept = 0;  // taken from the state file
};

// The archive name kesti gives the log `log_name`: the text before the first
// "." and ".ZIP" when that "." is at position 2 or later, else the whole
// name and ".ZIP".
Text archive_name(const Text& log_name);

// True for a name kesti's archiver gives an archive part: MMDD-HH.MM, or
// that and ".N" for a part kept aside when a later one took its name.
bool is_archive_part_name(std::string_view name);

// Reads the state file, then for nodes 1 to 3 (not "NONE") the archive
// beside the log through the run's drive mapping, each part not taken from
// the state file through the run time's line reader. A missing archive is no
// history; a foreign entry, a damaged entry and an archive that cannot be
// read are told on standard error with their names and skipped. DOORS.ERR
// and every count of the run stay as they are.
void read_history_archives(StatsRun& run);

// Has the history watch the lines the scan gives `calls`, whose reader then
// serves the history alone.
void watch_live_logs(History& history, CallRun& calls);

// A line of the live log being scanned for the watching history: hashed,
// and given to the call reader unless a stored LiveCache counts it.
// `in_buffer`: the line stands in the log's buffer with its CR LF after it,
// until watch_live_flush.
void watch_live_line(StatsRun& run, std::string_view line, bool in_buffer);
// Hashes the lines still held in the log's buffer, before it moves on.
void watch_live_flush(History& history);

// The scan's line `line` for its call reader.
inline void give_call_line(StatsRun& run, std::string_view line, bool in_buffer) {
  if (run.history != nullptr && run.history->watch) {
    // A line the stored cache counts, not its last, right after the one
    // before in the buffer: only counted, and hashed with its run. (A log's
    // first line never follows a run: its last line ended the run.)
    History::LiveLines& l = run.history->live_lines;
    if (in_buffer && l.skip > 1 && line.data() == l.run_end) {
      l.run_end = line.data() + line.size() + 2;
      --l.skip;
      ++l.lines;
      return;
    }
    watch_live_line(run, line, in_buffer);
  } else {
    run.calls->reader.read_line(line);
  }
}

// The scan's lines `lines` for its call reader, as give_call_line gives
// them, each standing in the log's buffer with its CR LF after it. The lines
// the stored cache counts that follow each other there are only counted, in
// one loop over them.
inline void give_call_lines(StatsRun& run, std::span<const std::string_view> lines) {
  if (run.history == nullptr || !run.history->watch) {
    for (const std::string_view line : lines) run.calls->reader.read_line(line);
    return;
  }
  History::LiveLines& l = run.history->live_lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    uint64_t skip = l.skip;
    const char* end = l.run_end;
    const std::size_t from = i;
    while (i < lines.size() && skip > 1 && lines[i].data() == end) {
      end = lines[i].data() + lines[i].size() + 2;
      --skip;
      ++i;
    }
    l.skip = skip;
    l.run_end = end;
    l.lines += i - from;
    if (i < lines.size()) watch_live_line(run, lines[i], true);
  }
}

// The lines a stored LiveCache counts that the scan takes straight from the
// log's buffer, right after a line it gave the call reader there through
// give_call_line: they are only counted, and hashed with that line's run,
// the cache's last line excepted, which give_call_line takes again. The
// count reaches the watch by commit, before the scan gives the reader
// another line or moves on.
class CountedLines {
 public:
  // `history` null, or one without the watch: no line is ever counted here.
  explicit CountedLines(History* history)
      : lines_(history != nullptr && history->watch ? &history->live_lines : nullptr) {}

  // Whether the next line should go to give_call_line by itself (after the
  // lines before it), so that the lines after it may be counted here.
  bool may_count() const { return lines_ != nullptr && lines_->skip > 1; }
  // How many of the lines right after `line`, just given through
  // give_call_line in the buffer, are to be counted here.
  uint64_t after(std::string_view line) const {
    const bool in_run = lines_->run_end == line.data() + line.size() + 2;
    return in_run && lines_->skip > 1 ? lines_->skip - 1 : 0;
  }
  // `n` of them were counted, the last one's line end before `end`.
  void commit(uint64_t n, const char* end) {
    lines_->skip -= n;
    lines_->lines += n;
    lines_->run_end = end;
  }

 private:
  History::LiveLines* lines_;
};

// The first line of node `node`'s live log: a trim-point line the archive's
// last part ended with is not given to the reader a second time.
void history_live_first_line(History& history, int node, std::string_view line);

// After the scan: gives each held line not met again to its reader and sums
// the archives and the live logs into `total`. When a live log has calls in
// a month or on a day the state file closed, the archives are read again in
// full first, so that such calls count as if the state had not been there.
void finish_history(StatsRun& run);

// Whether the state this run leaves is the one it read: then it is not
// written again.
bool history_state_unchanged(const History& history);
// The text of the state this run leaves, the live logs' lines counted put
// in; what it takes from the stored state is moved out of it.
std::string history_state_left_text(History& history);

// The hash of the live lines `bytes`, given in pieces of `piece` bytes, by
// each form the processor has, the portable one first: all must agree, for a
// state written on one machine is read on another.
std::vector<uint64_t> live_hash_by_each_form(std::string_view bytes, std::size_t piece);

// The state file's text (history_state.cc), and back; false for a text that
// is no such state, of another version, or whose check does not match.
// `parts_end`, when given, is set to the size of the text's records before
// its live logs' (the header, the names kept off, the archives and their
// figures), which the second form takes as they are.
std::string history_state_text(const HistoryState& state);
std::string history_state_text(std::string_view parts_text, const std::vector<LiveCache>& live);
bool read_history_state(std::string_view text, HistoryState& state,
                        std::size_t* parts_end = nullptr);

}  // namespace norvane
