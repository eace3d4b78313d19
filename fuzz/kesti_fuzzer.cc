// A whole trimming run over an arbitrary callers log, in a fresh folder per
// input, with the real archiver on the run's PATH. The first byte
// picks the clock: 12-21-1993 10:35, 01-05-2000 23:59:59.50 (the hour reads
// 24), 03-02-1996 09:05:07.49 or 12-22-2026 00:00; the rest is the log.
//
// Promises: the run ends with status 0 or 1 (with "Error: " on the screen); the log is
// byte-identical; only the new log, the archive and the archive-part file may appear; an ending
// without error leaves the archive-part file only when it trimmed; after a trim no
// line is lost: the archived part holds the log up to the trim-point line,
// the new log that line and everything after it.
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "trim/trim_driver.h"

namespace {

constexpr char kLog[] = "CALLER.LOG";
constexpr char kNewLog[] = "CALLER.new";
constexpr char kArchive[] = "CALLER.ZIP";

const textrt::ClockReading kClocks[] = {
    {1993, 12, 21, 10, 35, 0, 0},
    {2000, 1, 5, 23, 59, 59, 50},
    {1996, 3, 2, 9, 5, 7, 49},
    {2026, 12, 22, 0, 0, 0, 0},
};

// mmdd-hh.mm
bool part_name(const std::string& name) {
  if (name.size() != 10 || name[4] != '-' || name[7] != '.') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// The log's lines as the run time reads them through `host`; false when a
// line cannot be read.
bool log_lines(const std::shared_ptr<textrt::Host>& host, std::vector<std::string>& lines) {
  textrt::RuntimeOptions options = fuzzing::quiet_options({}, {1993, 12, 21, 10, 35, 0, 0});
  options.host = host;
  textrt::Runtime rt(std::move(options));
  return textrt::error_of([&] {
           rt.open_file(kLog, 1, textrt::FileMode::Input);
           do {
             textrt::Text line;
             rt.read_line(1, line);
             lines.push_back(line);
           } while (!rt.at_end(1));
         }) == 0;
}

std::string joined(const std::vector<std::string>& lines, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) out += lines[i] + "\r\n";
  return out;
}

// The bytes of the entry of the archive at `path` named like an archive-part
// file.
bool archived_part(const std::filesystem::path& path, std::string& content) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return false;
  zip_stat_t st;
  bool found = false;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0) && !found; ++i)
    found =
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) == 0 && part_name(st.name);
  if (found) {
    content.resize(st.size);
    zip_file_t* f = zip_fopen_index(archive, st.index, 0);
    found =
        f != nullptr && zip_fread(f, content.data(), st.size) == static_cast<zip_int64_t>(st.size);
    if (f) zip_fclose(f);
  }
  zip_discard(archive);
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> environment = {std::string("PATH=") + ARCHIVER_DIR};
  if (size == 0) return 0;
  const textrt::ClockReading& clock = kClocks[data[0] % 4];
  const std::string log(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzzing::ScratchFolder dir("norvane-fuzz");
  // The run's names are in the folder; the archiver it starts runs there.
  const auto host = std::make_shared<textrt::PosixHost>(dir.path().string());
  fuzzing::write_bytes(dir.path() / kLog, log);

  std::string screen;
  textrt::RuntimeOptions options = fuzzing::quiet_options({kLog}, clock, environment);
  options.host = host;
  options.output = [&screen](std::string_view text) { screen.append(text); };
  int status = kesti::run_kesti(std::move(options));
  FUZZ_CHECK(status == 0 || status == 1, "exit status %d", status);
  if (status == 1)
    FUZZ_CHECK(screen.find("Error: ") != std::string::npos, "status 1 without an error message");
  FUZZ_CHECK(fuzzing::read_bytes(dir.path() / kLog) == log, "the callers log changed");

  bool new_log = false, zip = false;
  std::string part;
  for (const std::string& name : fuzzing::list_names(dir.path())) {
    new_log |= name == kNewLog;
    zip |= name == kArchive;
    if (part_name(name)) {
      FUZZ_CHECK(part.empty(), "two archive-part files");
      part = name;
    }
    FUZZ_CHECK(name == kLog || name == kNewLog || name == kArchive || part_name(name),
               "the run left %s", name.c_str());
  }
  if (status != 0) return 0;
  if (!new_log) {
    FUZZ_CHECK(part.empty() && !zip,
               "an ending without a trim left the archive-part file or an archive");
    return 0;
  }
  std::vector<std::string> lines;
  FUZZ_CHECK(log_lines(host, lines), "a trim of a log whose lines cannot all be read");
  std::string kept = fuzzing::read_bytes(dir.path() / kNewLog);
  std::string archived;
  FUZZ_CHECK(zip && part.empty(), "after the trim the archive-part file is not in the archive");
  FUZZ_CHECK(archived_part(dir.path() / kArchive, archived),
             "the archive does not hold the archive-part file");
  // The trim point t: the part holds lines 1..t, the new log lines t..n.
  bool split_found = false;
  for (size_t t = 1; t <= lines.size() && !split_found; ++t)
    split_found = archived == joined(lines, 0, t) && kept == joined(lines, t - 1, lines.size());
  FUZZ_CHECK(split_found, "the part (%zu bytes) and the new log (%zu bytes) do not make the log",
             archived.size(), kept.size());
  return 0;
}
