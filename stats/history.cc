#include "stats/history.h"

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "outputs/output_files.h"
#include "stats/call_lists.h"
#include "stats/call_record.h"
#include "stats/run_driver.h"
#include "textrt/error.h"
#include "textrt/statements.h"

namespace norvane {

namespace {

using Json = nlohmann::json;

constexpr char kStateFormat[] = "norvane-history-state";
constexpr int kStateVersion = 1;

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
  zip_t* archive = S_ISREG(st.st_mode) ? zip_open(host.c_str(), ZIP_RDONLY, &code) : nullptr;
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
    out.entries.push_back(std::move(entry));
    fresh.merge(part);
  }
  target = &history.archived;
  zip_close(archive);
  return true;
}

// One text, "NAME" tab "CALLS" newline each, in name order: quick to read
// back, where a JSON value per name is not.
std::string callers_text(const std::map<std::string, uint64_t>& callers) {
  std::string text;
  for (const auto& [name, calls] : callers) {
    text += escaped_text(name);
    text += '\t';
    text += std::to_string(calls);
    text += '\n';
  }
  return text;
}

Json figures_json(const Figures& f) {
  Json months = Json::array();
  for (const auto& [key, m] : f.months) {
    Json month{{"month", key},
               {"calls", m.calls},
               {"minutes", m.minutes},
               {"new_users", m.new_users},
               {"downloads", m.downloads},
               {"uploads", m.uploads},
               {"hours", m.hours},
               {"callers", callers_text(m.callers)}};
    if (m.closed) month["top"] = Json{escaped_text(m.top_name), m.top_calls};
    months.push_back(std::move(month));
  }
  Json days = Json::array();
  for (const auto& [day, calls] : f.days) days.push_back(Json{day, calls});
  const auto mark = [](const CallMark& c) {
    return Json{{"day", c.day},
                {"date", escaped_text(c.date)},
                {"time", escaped_text(c.time)},
                {"name", escaped_text(c.name)},
                {"minutes", c.minutes}};
  };
  return Json{{"months", std::move(months)},
              {"days", std::move(days)},
              {"closed_day", Json{f.closed_day, f.closed_day_calls}},
              {"callers", callers_text(f.callers)},
              {"longest", mark(f.longest)},
              {"first", mark(f.first)}};
}

std::string text_of(const Json& j) {
  std::string bytes;
  if (!unescaped_text(j.get<std::string>(), bytes)) throw std::invalid_argument("text");
  return bytes;
}

// The callers' text of figures_json into `callers`; throws when it is out
// of shape.
void read_callers(std::string_view text, std::map<std::string, uint64_t>& callers) {
  std::string name;
  while (!text.empty()) {
    const std::size_t tab = text.find('\t');
    const std::size_t end = text.find('\n');
    if (tab == std::string_view::npos || end == std::string_view::npos || end < tab ||
        !unescaped_text(text.substr(0, tab), name)) {
      throw std::invalid_argument("callers");
    }
    uint64_t calls = 0;
    const std::string_view digits_text = text.substr(tab + 1, end - tab - 1);
    if (digits_text.empty() || !digits(digits_text, 0, digits_text.size())) {
      throw std::invalid_argument("callers");
    }
    for (char c : digits_text) calls = calls * 10 + static_cast<uint64_t>(c - '0');
    callers.emplace_hint(callers.end(), name, calls);
    text.remove_prefix(end + 1);
  }
}

// Throws on any value out of shape.
Figures figures_of(const Json& j) {
  Figures f;
  for (const Json& m : j.at("months")) {
    MonthFigures& out = f.months[m.at("month").get<int32_t>()];
    out.calls = m.at("calls").get<uint64_t>();
    out.minutes = m.at("minutes").get<uint64_t>();
    out.new_users = m.at("new_users").get<uint64_t>();
    out.downloads = m.at("downloads").get<uint64_t>();
    out.uploads = m.at("uploads").get<uint64_t>();
    out.hours = m.at("hours").get<std::array<uint64_t, 24>>();
    read_callers(m.at("callers").get<std::string>(), out.callers);
    if (m.contains("top")) {
      out.closed = true;
      out.top_name = text_of(m.at("top").at(0));
      out.top_calls = m.at("top").at(1).get<uint64_t>();
    }
  }
  f.closed_day = j.at("closed_day").at(0).get<int32_t>();
  f.closed_day_calls = j.at("closed_day").at(1).get<uint64_t>();
  read_callers(j.at("callers").get<std::string>(), f.callers);
  for (const Json& d : j.at("days")) f.days[d.at(0).get<int32_t>()] = d.at(1).get<uint64_t>();
  const auto mark = [](const Json& c) {
    return CallMark{c.at("day").get<int32_t>(), text_of(c.at("date")), text_of(c.at("time")),
                    text_of(c.at("name")), c.at("minutes").get<int64_t>()};
  };
  f.longest = mark(j.at("longest"));
  f.first = mark(j.at("first"));
  return f;
}

}  // namespace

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

std::string history_state_text(const HistoryState& state) {
  Json list = Json::array();
  for (const ArchiveHistory& a : state.archives) {
    Json entries = Json::array();
    for (const HistoryEntry& e : a.entries) {
      entries.push_back(Json{{"name", escaped_text(e.name)},
                             {"size", e.size},
                             {"crc", e.crc},
                             {"call_open", e.call_open},
                             {"held", e.held ? Json(escaped_text(*e.held)) : Json()}});
    }
    list.push_back(
        Json{{"archive", escaped_text(a.archive)}, {"node", a.node}, {"entries", entries}});
  }
  Json excluded = Json::array();
  for (const std::string& name : state.excluded) excluded.push_back(escaped_text(name));
  const Json doc{{"format", kStateFormat},
                 {"version", kStateVersion},
                 {"archives", list},
                 {"excluded", excluded},
                 {"figures", figures_json(state.figures)}};
  return doc.dump() + "\n";
}

bool read_history_state(std::string_view text, HistoryState& state) {
  state = HistoryState{};
  const Json doc = Json::parse(text, nullptr, false);
  try {
    if (doc.is_discarded() || doc.at("format") != kStateFormat ||
        doc.at("version") != kStateVersion) {
      return false;
    }
    for (const Json& a : doc.at("archives")) {
      ArchiveHistory& out = state.archives.emplace_back();
      out.archive = text_of(a.at("archive"));
      out.node = a.at("node").get<int>();
      for (const Json& e : a.at("entries")) {
        HistoryEntry& entry = out.entries.emplace_back();
        entry.name = text_of(e.at("name"));
        entry.size = e.at("size").get<uint64_t>();
        entry.crc = e.at("crc").get<uint32_t>();
        entry.call_open = e.at("call_open").get<bool>();
        if (!e.at("held").is_null()) entry.held = text_of(e.at("held"));
      }
    }
    for (const Json& name : doc.at("excluded")) state.excluded.push_back(text_of(name));
    state.figures = figures_of(doc.at("figures"));
  } catch (const std::exception&) {
    state = HistoryState{};
    return false;
  }
  return true;
}

namespace {

// One reading of every archive; with `use_state`, false when the state file
// does not fit the archives as they stand (a stored archive gone or changed,
// or a new part with calls in a month or day it closed).
bool read_archives(StatsRun& run, History& history, bool use_state) {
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
    const Figures& kept = history.stored->figures;
    for (const auto& [key, m] : fresh.months) {
      const auto it = kept.months.find(key);
      if (it != kept.months.end() && it->second.closed) return false;
    }
    if (!fresh.days.empty() && kept.closed_day_calls > 0 &&
        fresh.days.begin()->first <= closed_limit(kept)) {
      return false;
    }
    history.archived = kept;
  }
  history.archived.merge(fresh);
  // The state to leave: what every part gave, closed up to the last line
  // the parts of every archive reached, from which their next parts begin.
  history.state.archives = history.archives;
  history.state.figures = history.archived;
  history.state.excluded = history.excluded;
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
    const std::string error = read_whole_file(history.state_path, bytes, run.rt.host());
    HistoryState stored;
    if (error.empty()) {
      if (read_history_state(bytes, stored)) {
        if (stored.excluded == history.excluded) history.stored = std::move(stored);
        history.stored_text = std::move(bytes);
      } else {
        tell(run, "the state file " + history.state_path +
                      " is damaged or of another version; rebuilt from the archives");
      }
    } else if (errno != ENOENT) {
      tell(run, error + "; rebuilt from the archives");
    }
  }
  if (!read_archives(run, history, history.stored.has_value())) {
    read_archives(run, history, false);
  }
  for (const std::string& line : history.told) tell(run, line);
}

void history_live_first_line(History& history, int node, std::string_view line) {
  const std::size_t n = static_cast<std::size_t>(node) - 1;
  std::optional<std::string>& held = history.held[n];
  if (held && *held == line) held.reset();
}

void finish_history(History& history) {
  for (std::size_t n = 0; n < 3; ++n) {
    if (!history.readers[n]) continue;
    history.targets[n] = &history.archived;
    if (history.held[n]) history.readers[n]->read_line(*history.held[n]);
    history.held[n].reset();
    history.readers[n]->end_log();
  }
  pass_pending(history, true);
  history.total = history.archived;
  history.total.merge(history.live);
}

}  // namespace norvane
