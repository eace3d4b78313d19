// A whole trimming run over an arbitrary callers log, today being 12-21-93
// at 10:35 (the archive-part file is 1221-10.35), in a fresh folder per
// input, with the real archiver on PATH when it is built.
//
// Promises: the run ends with status 0 or 1; the log is byte-identical; only
// the new log, the archive and the archive-part file may appear; an ending
// without error leaves the part file only when it trimmed; after a trim no
// line is lost: the archived part holds the log up to the trim-point line,
// the new log that line and everything after it.
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "trim/trim_driver.h"

namespace {

constexpr char kLog[] = "CALLER.LOG";
constexpr char kNewLog[] = "CALLER.new";
constexpr char kArchive[] = "CALLER.ZIP";
constexpr char kPart[] = "1221-10.35";

// The log's lines as the run time reads them; false when a line cannot be read.
bool log_lines(std::vector<std::string>& lines) {
  textrt::Runtime rt(fuzzing::quiet_options({}, {1993, 12, 21, 10, 35, 0, 0}));
  try {
    rt.open_file(kLog, 1, textrt::FileMode::Input);
    do {
      textrt::Text line;
      rt.read_line(1, line);
      lines.push_back(line);
    } while (!rt.at_end(1));
  } catch (const textrt::RuntimeError&) {
    return false;
  }
  return true;
}

std::string joined(const std::vector<std::string>& lines, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) out += lines[i] + "\r\n";
  return out;
}

bool archived_part(std::string& content) {
  int error = 0;
  zip_t* archive = zip_open(kArchive, ZIP_RDONLY, &error);
  if (archive == nullptr) return false;
  zip_stat_t st;
  bool found = zip_stat(archive, kPart, 0, &st) == 0;
  if (found) {
    content.resize(st.size);
    zip_file_t* f = zip_fopen(archive, kPart, 0);
    found =
        f != nullptr && zip_fread(f, content.data(), st.size) == static_cast<zip_int64_t>(st.size);
    if (f) zip_fclose(f);
  }
  zip_discard(archive);
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> environment;
#ifdef ARCHIVER_DIR
  static bool path_set = [] { return setenv("PATH", ARCHIVER_DIR, 1) == 0; }();
  (void)path_set;
  environment.push_back(std::string("PATH=") + ARCHIVER_DIR);
  const bool archiver = true;
#else
  const bool archiver = false;
#endif
  const std::string log(reinterpret_cast<const char*>(data), size);
  fuzzing::ScratchDir dir;
  fuzzing::InDirectory inside(dir.path());
  fuzzing::write_bytes(kLog, log);

  int status =
      kesti::run_kesti(fuzzing::quiet_options({kLog}, {1993, 12, 21, 10, 35, 0, 0}, environment));
  FUZZ_CHECK(status == 0 || status == 1, "exit status %d", status);
  FUZZ_CHECK(fuzzing::read_bytes(kLog) == log, "the callers log changed");

  bool new_log = false, part = false, zip = false;
  for (const std::string& name : fuzzing::list_names(dir.path())) {
    new_log |= name == kNewLog;
    part |= name == kPart;
    zip |= name == kArchive;
    FUZZ_CHECK(name == kLog || name == kNewLog || name == kPart || name == kArchive,
               "the run left %s", name.c_str());
  }
  if (status != 0) return 0;
  if (!new_log) {
    FUZZ_CHECK(!part && !zip, "an ending without a trim left the part file or an archive");
    return 0;
  }
  std::vector<std::string> lines;
  FUZZ_CHECK(log_lines(lines), "a trim of a log whose lines cannot all be read");
  std::string kept = fuzzing::read_bytes(kNewLog);
  std::string archived;
  if (archiver) {
    FUZZ_CHECK(zip && !part, "after the trim the part file is not in the archive");
    FUZZ_CHECK(archived_part(archived), "the archive does not hold %s", kPart);
  } else {
    archived = fuzzing::read_bytes(kPart);
  }
  // The trim point t: the part holds lines 1..t, the new log lines t..n.
  bool split_found = false;
  for (size_t t = 1; t <= lines.size() && !split_found; ++t)
    split_found = archived == joined(lines, 0, t) && kept == joined(lines, t - 1, lines.size());
  FUZZ_CHECK(split_found, "the part (%zu bytes) and the new log (%zu bytes) do not make the log",
             archived.size(), kept.size());
  return 0;
}
