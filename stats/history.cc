#include "stats/history.h"

#include <sys/stat.h>
#include <zip.h>

#define XXH_INLINE_ALL
#if defined(__x86_64__)
// The AVX-512 and AVX2 forms of the hash beside the portable one, chosen at
// run time; all give the same hash.
#include <immintrin.h>
#define XXH_DISPATCH_AVX2 1
#define XXH_DISPATCH_AVX512 1
#define XXH_ACC_ALIGN 64  // the wide forms' aligned loads
#define XXH_TARGET_AVX2 __attribute__((__target__("avx2")))
#define XXH_TARGET_AVX512 __attribute__((__target__("avx512f")))
#endif
#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "outputs/output_files.h"
#include "stats/call_lists.h"
#include "stats/call_record.h"
#include "stats/run_driver.h"
#include "textrt/error.h"
#include "textrt/statements.h"
#include "zipfile/archive_reader.h"

namespace norvane {

namespace {

bool digits(std::string_view t, std::size_t from, std::size_t n) {
  for (std::size_t k = from; k < from + n; ++k) {
    if (k >= t.size() || !textrt::is_digit(t[k])) return false;
  }
  return true;
}

void tell(StatsRun& run, const std::string& line) {
  run.rt.write_error_line("norvane: history: " + line);
}

// The run's own trap again, after the archive parts had theirs.
void restore_trap(StatsRun& run) {
  run.rt.set_error_handler([&run](int error) { report_error(run, error); });
}

// Reads entry `index` of `archive` through the node's reader, which goes on
// from the part before: `held` is the line it has not yet been given. The
// calls that end go to `part`. False when the entry could not be
// read to its end (a failed read, a CRC that does not match).
bool read_entry(StatsRun& run, zip_t* archive, zip_uint64_t index, CallReader& reader,
                Figures*& target, std::optional<std::string>& held, HistoryEntry& entry,
                Figures& part) {
  textrt::Runtime& rt = run.rt;
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (file == nullptr) return false;
  target = &part;
  bool done = false;
  rt.set_error_handler([](int) {});
  rt.step([&] {
    rt.open_source(kHistoryFile, [file](unsigned char* p, std::size_t n) -> std::size_t {
      const zip_int64_t got = zip_fread(file, p, n);
      if (got < 0) textrt::raise_error(textrt::kDeviceIOError);
      return static_cast<std::size_t>(got);
    });
    Text line;
    bool first = true;
    while (!rt.at_end(kHistoryFile)) {
      rt.read_line(kHistoryFile, line);
      // The trim-point line ends the part before and begins this one.
      const bool again = first && held && *held == line;
      first = false;
      if (again) continue;
      if (held) {
        reader.read_line(*held);
        held->swap(line);
      } else {
        held.emplace(std::move(line));
        line = Text();
      }
    }
    done = true;
  });
  rt.step([&] { rt.close_file({kHistoryFile}); });
  restore_trap(run);
  zip_fclose(file);
  entry.call_open = reader.call_open();
  entry.held = held;
  return done;
}

// The calls of a part read to its end go to the lists; those of a damaged
// part are dropped.
void pass_pending(History& history, bool whole) {
  if (history.lists != nullptr && whole) {
    for (const CallRecord& call : history.pending) history.lists->add(call, true);
  }
  history.pending.clear();
}

// Starts the node's reading anew after a part that could not be read: what
// its reader holds is dropped.
void drop_reading(CallReader& reader, Figures*& target, std::optional<std::string>& held) {
  Figures dropped;
  target = &dropped;
  reader.end_log();
  target = nullptr;
  held.reset();
}

// libzip converts the time of every entry with mktime while it opens an
// archive, and with TZ unset the C library looks at /etc/localtime again on
// each call: a stat of the file per entry. Naming that same file in TZ while
// the archive opens has the zone loaded once. (The times are not used.)
class LocalZoneNamed {
 public:
  LocalZoneNamed() : named_(std::getenv("TZ") == nullptr) {
    if (named_) ::setenv("TZ", ":/etc/localtime", 1);
  }
  ~LocalZoneNamed() {
    if (named_) ::unsetenv("TZ");
  }
  LocalZoneNamed(const LocalZoneNamed&) = delete;
  LocalZoneNamed& operator=(const LocalZoneNamed&) = delete;

 private:
  bool named_;
};

zip_t* open_archive(textrt::Host& host, const std::string& path, int& code) {
  const LocalZoneNamed zone;
  return zipfile::open_archive(host, path, code);
}

std::string zip_problem(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// The stored parts of the archive `host` of `node` when they can be taken as
// they are: the archive's first parts are the stored ones, by name, size and
// CRC, and no call was open after the last of them; otherwise none, and the
// archive is read anew.
std::size_t parts_kept(const History& history, const std::string& host, int node,
                       const std::vector<zip_stat_t>& parts) {
  for (const ArchiveHistory& a : history.stored->archives) {
    if (a.archive != host || a.node != node) continue;
    if (a.entries.empty() || a.entries.size() > parts.size() || a.entries.back().call_open) {
      return 0;
    }
    for (std::size_t n = 0; n < a.entries.size(); ++n) {
      if (a.entries[n].name != parts[n].name || a.entries[n].size != parts[n].size ||
          a.entries[n].crc != parts[n].crc) {
        return 0;
      }
    }
    return a.entries.size();
  }
  return 0;
}

// The last day close_figures took out of `days`: before the first kept.
int32_t closed_limit(const Figures& f) {
  return f.days.empty() ? f.closed_day : f.days.begin()->first - 1;
}

// This run's archive of the stored archive `a`, or null.
const ArchiveHistory* stored_archive_read(const History& history, const ArchiveHistory& a) {
  for (const ArchiveHistory& r : history.archives) {
    if (r.archive == a.archive && r.node == a.node) return &r;
  }
  return nullptr;
}

const ArchiveHistory* stored_archive(const History& history, const std::string& host, int node) {
  for (const ArchiveHistory& a : history.stored->archives) {
    if (a.archive == host && a.node == node) return &a;
  }
  return nullptr;
}

// Reads the archive beside node `node`'s log into history.archives and its
// new parts' calls into `fresh`; with `use_state` the parts the state file
// holds are taken from it. False when the state file's parts of this archive
// are not its first parts as they stand.
bool read_archive(StatsRun& run, History& history, int node, bool use_state, Figures& fresh) {
  textrt::Runtime& rt = run.rt;
  const Text dos = archive_name(run.config.node_log[static_cast<std::size_t>(node) - 1]);
  std::string host;
  bool named = false;
  rt.set_error_handler([](int) {});
  rt.step([&] {
    host = rt.full_path(dos);
    named = true;
  });
  restore_trap(run);
  if (!named) {
    history.told.push_back(dos + ": not a name the archive can have, skipped");
    return true;
  }
  struct stat st;
  if (const int error = rt.host().stat(host, st, true)) {
    if (error != ENOENT && error != ENOTDIR)
      history.told.push_back(dos + ": " + std::strerror(error));
    return true;  // no archive: no history
  }
  if (S_ISDIR(st.st_mode)) {
    history.told.push_back(dos + ": a folder, not an archive, skipped");
    return true;
  }
  int code = 0;
  zip_t* archive = S_ISREG(st.st_mode) ? open_archive(rt.host(), host, code) : nullptr;
  if (archive == nullptr) {
    history.told.push_back(dos + ": cannot be read as an archive (" +
                           (S_ISREG(st.st_mode) ? zip_problem(code) : std::string("not a file")) +
                           "), skipped");
    return true;
  }
  ArchiveHistory& out = history.archives.emplace_back();
  out.archive = host;
  out.node = node;
  std::vector<zip_stat_t> parts;
  std::vector<zip_uint64_t> indexes;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t s;
    const auto index = static_cast<zip_uint64_t>(i);
    if (zip_stat_index(archive, index, 0, &s) != 0 || s.name == nullptr) {
      history.told.push_back(dos + ": entry " + std::to_string(i + 1) + " cannot be read, skipped");
      continue;
    }
    if (!is_archive_part_name(s.name)) {
      history.told.push_back(dos + ": entry " + s.name + " is not an archive part, skipped");
      continue;
    }
    parts.push_back(s);
    indexes.push_back(index);
  }
  auto& reader = history.readers[static_cast<std::size_t>(node) - 1];
  auto& held = history.held[static_cast<std::size_t>(node) - 1];
  auto& target = history.targets[static_cast<std::size_t>(node) - 1];
  const ArchiveHistory* stored = use_state ? stored_archive(history, host, node) : nullptr;
  const std::size_t kept = stored != nullptr ? parts_kept(history, host, node, parts) : 0;
  if (stored != nullptr && kept == 0 && !stored->entries.empty()) {
    zip_close(archive);
    return false;
  }
  if (kept > 0) {
    out.entries = stored->entries;
    held = out.entries.back().held;
    history.entries_kept += kept;
  }
  for (std::size_t k = kept; k < parts.size(); ++k) {
    const std::optional<std::string> held_before = held;
    HistoryEntry entry;
    entry.name = parts[k].name;
    entry.size = parts[k].size;
    entry.crc = parts[k].crc;
    ++history.entries_read;
    Figures part;
    const bool whole = read_entry(run, archive, indexes[k], *reader, target, held, entry, part);
    pass_pending(history, whole);
    if (!whole) {
      history.told.push_back(dos + ": entry " + entry.name + " is damaged, skipped");
      // The part before stands as if this one were not there.
      drop_reading(*reader, target, held);
      history.pending.clear();
      held = held_before;
      continue;
    }
    // Only the last part's held line is ever needed: the next part, or the
    // live log, begins with it.
    if (!out.entries.empty()) out.entries.back().held.reset();
    out.entries.push_back(std::move(entry));
    fresh.merge(part);
  }
  target = &history.archived;
  zip_close(archive);
  return true;
}

}  // namespace

// What the history keeps of the live log being scanned, and of each node's
// log once scanned.
struct History::LiveWatch {
  explicit LiveWatch(LiveLines& lines) : l(lines) {}
  CallRun* calls = nullptr;
  LiveLines& l;
  LiveCache* cache = nullptr;  // the stored one of this node
  uint64_t first_hash = 0;
  bool open = false;   // a call open after the last line read as calls
  bool taken = false;  // the stored cache's lines were met again
  XXH3_state_t hash;
  std::array<bool, 3> reread{};  // logs the stored cache did not fit, read again after the scan
  // Per node: the stored cache whose lines were met again, and whether it is
  // what this run leaves as it stands; else what this run leaves, if anything
  // (its figures filled in by end_watch).
  std::array<LiveCache*, 3> taken_cache{};
  std::array<bool, 3> same{};
  std::array<std::optional<LiveCache>, 3> made;
};

History::History() = default;
History::~History() = default;

Text archive_name(const Text& log_name) {
  const std::size_t dot = log_name.find('.');
  if (dot == Text::npos || dot == 0) return log_name + ".ZIP";
  return log_name.substr(0, dot) + ".ZIP";
}

bool is_archive_part_name(std::string_view n) {
  if (n.size() < 10 || !digits(n, 0, 4) || n[4] != '-' || !digits(n, 5, 2) || n[7] != '.' ||
      !digits(n, 8, 2)) {
    return false;
  }
  if (n.size() == 10) return true;
  return n.size() > 11 && n[10] == '.' && digits(n, 11, n.size() - 11);
}

}  // namespace norvane

namespace norvane {

namespace {

// Whether calls of `fresh` fall in a month or on a day `kept` has closed: a
// closed month keeps only its top caller and the closed days only the
// busiest, so such calls cannot be added to them.
bool touches_closed(const Figures& kept, const Figures& fresh) {
  for (const auto& [key, m] : fresh.months) {
    const auto it = kept.months.find(key);
    if (it != kept.months.end() && it->second.closed) return true;
  }
  return !fresh.days.empty() && kept.closed_day_calls > 0 &&
         fresh.days.begin()->first <= closed_limit(kept);
}

// One reading of every archive; with `use_state`, false when the state file
// does not fit the archives as they stand (a stored archive gone or changed,
// or a new part with calls in a month or day it closed).
bool read_archives(StatsRun& run, History& history, bool use_state) {
  if (history.stored_figures_moved) {
    history.stored->figures = std::move(history.archived);
    history.stored_figures_moved = false;
  }
  history.archives.clear();
  history.archived = Figures{};
  history.told.clear();
  history.pending.clear();
  history.entries_read = history.entries_kept = 0;
  Figures fresh;
  for (int node = 1; node <= 3; ++node) {
    const std::size_t n = static_cast<std::size_t>(node) - 1;
    history.held[n].reset();
    history.targets[n] = &history.archived;
    Figures** target = &history.targets[n];
    history.readers[n] = std::make_unique<CallReader>([&history, target](const CallRecord& call) {
      (*target)->add(call);
      if (history.lists != nullptr) history.pending.push_back(call);
    });
    history.readers[n]->start_log(node);
    if (run.config.node_log[n] == "NONE") continue;
    if (!read_archive(run, history, node, use_state, fresh)) return false;
  }
  if (use_state) {
    for (const ArchiveHistory& a : history.stored->archives) {
      if (!a.entries.empty() && stored_archive_read(history, a) == nullptr) return false;
    }
    Figures& kept = history.stored->figures;
    if (touches_closed(kept, fresh)) return false;
    if (history.entries_read == 0) {
      // No part read anew: the stored figures are the archives'.
      history.archived = std::move(kept);
      history.stored_figures_moved = true;
    } else {
      history.archived = kept;
    }
  }
  history.archived.merge(fresh);
  history.state.excluded = history.excluded;
  // No part read anew: the parts and their figures to leave are the stored
  // ones, closed as they were (history_state_left).
  history.state_parts_stored = use_state && history.entries_read == 0;
  if (history.state_parts_stored) {
    history.state.archives.clear();
    history.state.figures = Figures{};
    return true;
  }
  // The state to leave: what every part gave, closed up to the last line
  // the parts of every archive reached, from which their next parts begin.
  history.state.archives = history.archives;
  history.state.figures = history.archived;
  int32_t day = INT32_MAX;
  for (std::size_t n = 0; n < 3; ++n) {
    if (history.readers[n] && !history.archives.empty()) {
      const auto& held = history.held[n];
      bool archived = false;
      for (const ArchiveHistory& a : history.archives) {
        archived = archived || (a.node == static_cast<int>(n) + 1 && !a.entries.empty());
      }
      if (!archived) continue;
      const int32_t d =
          held && held->size() >= 8 ? day_number(std::string_view(*held).substr(0, 8)) : INT32_MIN;
      day = std::min(day, d);
    }
  }
  if (day != INT32_MAX && day != INT32_MIN) {
    close_figures(history.state.figures, month_of(date_of_day(day)), day, history.excluded);
  }
  return true;
}

}  // namespace

void read_history_archives(StatsRun& run) {
  History& history = *run.history;
  // The lists need every call: the state file is written but not read.
  if (!history.state_path.empty() && history.lists == nullptr) {
    std::string bytes;
    // Room for the state as it stands, so that it is read without regrowing.
    struct stat st;
    if (run.rt.host().stat(history.state_path, st, true) == 0 && S_ISREG(st.st_mode)) {
      bytes.reserve(static_cast<std::size_t>(st.st_size));
    }
    const std::string error = read_whole_file(history.state_path, bytes, run.rt.host());
    HistoryState stored;
    std::size_t parts_end = 0;
    if (error.empty()) {
      if (read_history_state(bytes, stored, &parts_end)) {
        if (stored.excluded == history.excluded) {
          history.stored = std::move(stored);
          bytes.resize(parts_end);
          history.stored_text = std::move(bytes);
        }
      } else {
        tell(run, "the state file " + history.state_path +
                      " is damaged or of another version; rebuilt from the archives");
      }
    } else if (errno != ENOENT) {
      tell(run, error + "; rebuilt from the archives");
    }
  }
  history.state_used = history.stored && read_archives(run, history, true);
  if (!history.state_used) read_archives(run, history, false);
  for (const std::string& line : history.told) tell(run, line);
}

void history_live_first_line(History& history, int node, std::string_view line) {
  const std::size_t n = static_cast<std::size_t>(node) - 1;
  std::optional<std::string>& held = history.held[n];
  history.live_first[n] = line;
  if (held && *held == line) held.reset();
}

namespace {

using LiveWatch = History::LiveWatch;

using HashUpdate = XXH_errorcode (*)(XXH3_state_t*, const void*, std::size_t);

#if defined(__x86_64__)
XXH_TARGET_AVX512 XXH_errorcode hash_update_avx512(XXH3_state_t* state, const void* bytes,
                                                   std::size_t n) {
  return XXH3_update(state, static_cast<const xxh_u8*>(bytes), n, XXH3_accumulate_512_avx512,
                     XXH3_scrambleAcc_avx512);
}

XXH_TARGET_AVX2 XXH_errorcode hash_update_avx2(XXH3_state_t* state, const void* bytes,
                                               std::size_t n) {
  return XXH3_update(state, static_cast<const xxh_u8*>(bytes), n, XXH3_accumulate_512_avx2,
                     XXH3_scrambleAcc_avx2);
}
#endif

// The forms of the hash the processor has, the portable one first and the
// widest last.
std::vector<HashUpdate> hash_forms() {
  std::vector<HashUpdate> forms{XXH3_64bits_update};
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) forms.push_back(hash_update_avx2);
  if (__builtin_cpu_supports("avx512f")) forms.push_back(hash_update_avx512);
#endif
  return forms;
}

void hash_update(XXH3_state_t* state, const void* bytes, std::size_t n) {
  static const HashUpdate update = hash_forms().back();
  update(state, bytes, n);
}

void flush_run(LiveWatch& w) {
  if (w.l.run_begin != w.l.run_end) {
    hash_update(&w.hash, w.l.run_begin, static_cast<std::size_t>(w.l.run_end - w.l.run_begin));
  }
  w.l.run_begin = w.l.run_end = nullptr;
}

void hash_line(LiveWatch& w, std::string_view line, bool in_buffer) {
  if (in_buffer) {
    // Lines that follow each other in the buffer are hashed as one run.
    if (line.data() != w.l.run_end) {
      flush_run(w);
      w.l.run_begin = line.data();
    }
    w.l.run_end = line.data() + line.size() + 2;
    return;
  }
  flush_run(w);
  hash_update(&w.hash, line.data(), line.size());
  hash_update(&w.hash, "\r\n", 2);
}

// The end of node w.l.node's log: what the next run may take of it.
void end_node(LiveWatch& w) {
  flush_run(w);
  const std::size_t n = static_cast<std::size_t>(w.l.node) - 1;
  if (w.reread[n]) return;
  if (w.l.skip > 0) {
    // The log ended within the lines the cache counts.
    w.reread[n] = true;
  } else if (w.taken && (w.open || w.l.lines == w.cache->lines)) {
    // Nothing after the lines counted before, or a call still open after
    // them: those lines still stand.
    w.same[n] = true;
  } else if (!w.open && w.l.lines > 0) {
    w.made[n] = LiveCache{w.l.node, w.l.lines, w.first_hash, XXH3_64bits_digest(&w.hash), {}};
  }
}

void start_node(History& history, LiveWatch& w, int node) {
  if (w.l.node != 0) end_node(w);
  w.l.node = node;
  w.l.lines = w.l.skip = 0;
  w.open = w.taken = false;
  w.cache = nullptr;
  if (history.stored) {
    for (LiveCache& c : history.stored->live) {
      if (c.node == node) w.cache = &c;
    }
  }
  if (w.cache != nullptr) w.l.skip = w.cache->lines;
  XXH3_64bits_reset(&w.hash);
  w.calls->history = &history.live_nodes[static_cast<std::size_t>(node) - 1];
}

// Reads node `node`'s live log again as calls, from its start, after the
// scan: the lines the stored cache stood for turned out to be other ones.
void reread_live_log(StatsRun& run, History& history, int node) {
  textrt::Runtime& rt = run.rt;
  LiveWatch& w = *history.watch;
  const std::size_t n = static_cast<std::size_t>(node) - 1;
  Figures& figures = history.live_nodes[n];
  figures = Figures{};
  CallReader reader([&figures](const CallRecord& call) { figures.add(call); });
  reader.start_log(node);
  XXH3_64bits_reset(&w.hash);
  uint64_t lines = 0;
  bool done = false;
  rt.set_error_handler([](int) {});
  rt.step([&] {
    rt.open_file(run.config.node_log[n], kHistoryFile, textrt::FileMode::Input);
    Text line;
    while (!rt.at_end(kHistoryFile)) {
      rt.read_line(kHistoryFile, line);
      if (lines++ == 0) w.first_hash = XXH3_64bits(line.data(), line.size());
      hash_line(w, line, false);
      reader.read_line(line);
    }
    done = true;
  });
  rt.step([&] { rt.close_file({kHistoryFile}); });
  restore_trap(run);
  const bool open = reader.call_open();
  reader.end_log();
  w.made[n].reset();
  if (done && !open && lines > 0) {
    w.made[n] = LiveCache{node, lines, w.first_hash, XXH3_64bits_digest(&w.hash), {}};
  }
  if (!done) tell(run, run.config.node_log[n] + ": could not be read again for the history");
}

// A part of the live logs' figures: a stored cache taken, whose callers of
// all time are those of its months, or calls read from a live log.
struct LivePart {
  const Figures* figures = nullptr;
  bool callers_in_months = false;
};

// The live logs' figures, node by node: with the watch, the stored ones of
// the lines met again and those of the lines after them; the logs the
// stored caches did not fit read again first.
std::vector<LivePart> live_parts(StatsRun& run, History& history) {
  if (!history.watch) return {{&history.live, false}};
  LiveWatch& w = *history.watch;
  if (w.l.node != 0) end_node(w);
  std::vector<LivePart> parts;
  for (int node = 1; node <= 3; ++node) {
    const std::size_t n = static_cast<std::size_t>(node) - 1;
    if (w.reread[n]) reread_live_log(run, history, node);
    const LiveCache* taken = w.reread[n] ? nullptr : w.taken_cache[n];
    if (taken != nullptr) parts.push_back({&taken->figures, true});
    parts.push_back({&history.live_nodes[n], false});
  }
  return parts;
}

// The figures of the live caches this run leaves, once the live logs'
// figures have been summed.
void fill_made_caches(History& history) {
  LiveWatch& w = *history.watch;
  for (std::size_t n = 0; n < 3; ++n) {
    if (!w.made[n]) continue;
    LiveCache* taken = w.reread[n] ? nullptr : w.taken_cache[n];
    Figures& f = w.made[n]->figures;
    if (taken != nullptr) {
      // Summed into the totals already: what stays of it is moved.
      f = std::move(taken->figures);
      f.merge(history.live_nodes[n]);
    } else {
      f = std::move(history.live_nodes[n]);
    }
    f.callers.clear();
  }
}

}  // namespace

void watch_live_logs(History& history, CallRun& calls) {
  history.watch = std::make_unique<History::LiveWatch>(history.live_lines);
  history.watch->calls = &calls;
}

void watch_live_line(StatsRun& run, std::string_view line, bool in_buffer) {
  History& history = *run.history;
  LiveWatch& w = *history.watch;
  const int node = static_cast<int>(run.scan.current_node);
  if (node != w.l.node) start_node(history, w, node);
  if (w.reread[static_cast<std::size_t>(node) - 1]) return;
  if (++w.l.lines == 1) w.first_hash = XXH3_64bits(line.data(), line.size());
  hash_line(w, line, in_buffer);
  if (w.l.skip > 0) {
    if (w.l.lines == 1 && w.first_hash != w.cache->first_hash) {
      // Another log than the one counted (kesti has cut it): read in full.
      w.l.skip = 0;
    } else {
      if (--w.l.skip > 0) return;
      flush_run(w);
      if (XXH3_64bits_digest(&w.hash) == w.cache->hash) {
        w.taken_cache[static_cast<std::size_t>(node) - 1] = w.cache;
        w.taken = true;
      } else {
        w.reread[static_cast<std::size_t>(node) - 1] = true;
      }
      return;
    }
  }
  w.calls->reader.read_line(line);
  w.open = w.calls->reader.call_open();
}

bool history_state_unchanged(const History& history) {
  if (!history.stored) return false;
  const HistoryState& stored = *history.stored;
  const HistoryState& state = history.state;
  if (stored.excluded != state.excluded ||
      (!history.state_parts_stored &&
       (stored.archives != state.archives || stored.figures != state.figures))) {
    return false;
  }
  if (!history.watch) return stored.live.empty();
  const LiveWatch& w = *history.watch;
  for (std::size_t n = 0; n < 3; ++n) {
    if (w.made[n]) return false;
  }
  for (const LiveCache& c : stored.live) {
    const std::size_t n = static_cast<std::size_t>(c.node) - 1;
    if (c.node < 1 || c.node > 3 || !w.same[n] || w.taken_cache[n] != &c) return false;
  }
  return true;
}

std::string history_state_left_text(History& history) {
  // The stored state is not needed any more: what stays is moved from it.
  const bool stored_text = history.state_parts_stored && history.stored_figures_moved;
  if (history.state_parts_stored) {
    history.state.archives = std::move(history.stored->archives);
    history.state.figures = std::move(history.stored->figures);
    history.state_parts_stored = false;
  }
  history.state.live.clear();
  for (std::size_t n = 0; history.watch && n < 3; ++n) {
    LiveWatch& w = *history.watch;
    if (w.made[n]) {
      history.state.live.push_back(std::move(*w.made[n]));
      w.made[n].reset();
    } else if (w.same[n]) {
      history.state.live.push_back(std::move(*w.taken_cache[n]));
    }
  }
  history.stored.reset();
  return stored_text ? history_state_text(history.stored_text, history.state.live)
                     : history_state_text(history.state);
}

void watch_live_flush(History& history) {
  if (history.watch) flush_run(*history.watch);
}

void finish_history(StatsRun& run) {
  History& history = *run.history;
  const std::vector<LivePart> parts = live_parts(run, history);
  bool touches = false;
  for (const LivePart& p : parts) {
    // The stored figures, moved into the archives' when no part was read anew.
    const Figures& kept = history.stored_figures_moved ? history.archived : history.stored->figures;
    touches = touches || (history.state_used && touches_closed(kept, *p.figures));
  }
  if (touches) {
    // A live log's calls fall in a month or on a day the state has closed
    // (a clock set back, say): the archives are read again in full, so that
    // the month's callers are all there. Only new problems are told.
    const std::vector<std::string> told = history.told;
    read_archives(run, history, false);
    history.state_used = false;
    for (const std::string& line : history.told) {
      if (std::find(told.begin(), told.end(), line) == told.end()) tell(run, line);
    }
    for (int node = 1; node <= 3; ++node) {
      const auto& first = history.live_first[static_cast<std::size_t>(node) - 1];
      if (first) history_live_first_line(history, node, *first);
    }
  }
  for (std::size_t n = 0; n < 3; ++n) {
    if (!history.readers[n]) continue;
    history.targets[n] = &history.archived;
    if (history.held[n]) history.readers[n]->read_line(*history.held[n]);
    history.held[n].reset();
    history.readers[n]->end_log();
  }
  pass_pending(history, true);
  history.total = std::move(history.archived);
  for (const LivePart& p : parts) {
    history.total.merge(*p.figures);
    if (!p.callers_in_months) continue;
    for (const auto& [key, m] : p.figures->months) history.total.callers.merge(m.callers);
  }
  if (history.watch) fill_made_caches(history);
}

std::vector<uint64_t> live_hash_by_each_form(std::string_view bytes, std::size_t piece) {
  std::vector<uint64_t> hashes;
  for (const HashUpdate update : hash_forms()) {
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      update(&state, bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    hashes.push_back(XXH3_64bits_digest(&state));
  }
  return hashes;
}

}  // namespace norvane
