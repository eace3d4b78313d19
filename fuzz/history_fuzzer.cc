// The board's history over an arbitrary state file and an arbitrary archive.
// The input holds the state file's bytes and the archive's bytes, separated
// by a line "%%" (LF ends it); an empty archive part stands for a small valid
// archive of two parts made here with libzip.
//
// Promises: every run ends with status 0 and leaves the archive as it was;
// a state file not written for this archive gives the monthly table and the
// figures of a rebuild from the same archive; a state that reads back reads
// back the same once written again, and so does the one the run leaves;
// whatever the archive holds, the live log's counts stay those of a run
// without history.
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz/fuzz_support.h"
#include "stats/history.h"
#include "stats/run_options.h"
#include "textrt/host.h"

namespace {

std::string lines(std::initializer_list<const char*> texts) {
  std::string bytes;
  for (const char* t : texts) {
    std::string line = t;
    line.resize(62, ' ');
    bytes += line + "\r\n";
  }
  return bytes;
}

const char kTrimPoint[] = "01-01-00 (00:10) (1) JOHN SMITH (9600) (N) AKRON, OH";
const char kLivePoint[] = "02-01-00 (09:00) (1) ANN LEE (2400) (G) DAYTON, OH";

// Each input's scratch folder, the working folder of its runs' host.
std::filesystem::path folder;

std::filesystem::path at(const char* name) { return folder / name; }

std::string valid_archive() {
  const std::string part1 = lines({
      "12-30-99 (21:10) (1) JOHN SMITH (2400) (G) AKRON, OH",
      "      Minutes Used: 20",
      "12-30-99 (21:30) (1) JOHN SMITH Off Normally",
      kTrimPoint,
  });
  const std::string part2 = lines({
      kTrimPoint,
      "      Minutes Used: 5",
      "01-01-00 (00:15) (1) JOHN SMITH Off Normally",
      "01-02-00 (21:00) (1) ANN LEE (2400) (G) DAYTON, OH",
      "      NEW USER",
      "      Minutes Used: 12",
      "01-02-00 (21:12) (1) ANN LEE Off Normally",
      kLivePoint,
  });
  int error = 0;
  zip_t* archive = zip_open(at("CALLER1.ZIP").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  FUZZ_CHECK(archive != nullptr, "cannot make the archive: %d", error);
  const std::pair<const char*, const std::string*> entries[] = {{"0101-00.10", &part1},
                                                                {"0201-09.00", &part2}};
  for (const auto& [name, data] : entries) {
    zip_source_t* source = zip_source_buffer(archive, data->data(), data->size(), 0);
    FUZZ_CHECK(source != nullptr && zip_file_add(archive, name, source, 0) >= 0, "cannot add %s",
               name);
  }
  FUZZ_CHECK(zip_close(archive) == 0, "cannot write the archive");
  return fuzzing::read_bytes(at("CALLER1.ZIP"));
}

struct Result {
  std::string table;
  nlohmann::json json;
};

// One run with the history settings `settings` (none: no history).
Result run(const std::string& settings) {
  fuzzing::write_bytes(at("LISTS.CFG"), settings);
  std::vector<std::string> arguments = {"--json", "OUT.JSON", "CFG.TXT"};
  if (!settings.empty()) arguments.insert(arguments.begin(), {"--lists", "LISTS.CFG"});
  std::filesystem::remove(at("HIST.TXT"));
  std::string screen;
  // Messages about the inputs (a damaged archive, a rebuilt state) are
  // expected here; they go nowhere.
  std::FILE* messages = std::fopen("/dev/null", "w");
  FUZZ_CHECK(messages != nullptr, "cannot open /dev/null");
  textrt::RuntimeOptions options = fuzzing::quiet_options(arguments, {1993, 12, 21, 10, 30, 0, 0});
  options.output = [&screen](std::string_view text) { screen.append(text); };
  options.error_output = [&screen](std::string_view text) { screen.append(text); };
  options.host = std::make_shared<textrt::PosixHost>(folder.string());
  const int status = norvane::run_command_line(std::move(options), messages);
  std::fclose(messages);
  FUZZ_CHECK(status == 0, "exit status %d: %s", status, screen.c_str());
  Result r;
  if (std::filesystem::exists(at("HIST.TXT"))) r.table = fuzzing::read_bytes(at("HIST.TXT"));
  r.json = nlohmann::json::parse(fuzzing::read_bytes(at("OUT.JSON")), nullptr, false);
  FUZZ_CHECK(r.json.is_object(), "the JSON report is not an object");
  return r;
}

const char kSettings[] = "HISTORY = YES\r\nHISTORY_PLAIN = HIST.TXT\r\nHISTORY_ANSI = HIST.ANS\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzzing::split_parts(data, size, "\n%%\n", 2);
  fuzzing::ScratchFolder dir("norvane-history-fuzz");
  folder = dir.path();
  std::string config = "10\r\nCALLER1\r\nNONE\r\nNONE\r\nDOORS.LST\r\nHIDDEN\r\n";
  for (const char* b :
       {"B1.TXT", "B1.ANS", "B2.TXT", "B2.ANS", "B3.TXT", "B3.ANS", "B4.TXT", "B4.ANS"})
    config += std::string(b) + "\r\n";
  fuzzing::write_bytes(at("CFG.TXT"), config);
  fuzzing::write_bytes(at("DOORS.LST"), "LORD,Legend\r\n");
  fuzzing::write_bytes(at("CALLER1"), lines({kLivePoint, "      Minutes Used: 7",
                                             "02-01-00 (09:07) (1) ANN LEE Off Normally"}));
  if (parts[1].empty()) {
    valid_archive();
  } else {
    fuzzing::write_bytes(at("CALLER1.ZIP"), parts[1]);
  }
  const std::string archive = fuzzing::read_bytes(at("CALLER1.ZIP"));

  // The live log is the same in every input: its counts alone are taken once.
  static const nlohmann::json alone = run("").json["calls_per_node"];
  const Result rebuilt = run(kSettings);
  fuzzing::write_bytes(at("STATE.JSN"), parts[0]);
  const Result stated = run(std::string(kSettings) + "HISTORY_STATE = STATE.JSN\r\n");
  FUZZ_CHECK(fuzzing::read_bytes(at("CALLER1.ZIP")) == archive, "the archive was changed");

  for (const Result* r : {&rebuilt, &stated}) {
    FUZZ_CHECK(r->json["calls_per_node"] == alone, "the archive changed the live log's counts");
  }
  // The valid archive's calls fall in three months: 12-99, 01-00, and 02-00
  // with the live log's call.
  if (parts[1].empty()) {
    FUZZ_CHECK(rebuilt.json["months"].size() == 3 && !rebuilt.table.empty(),
               "the valid archive was not read");
  }
  // A state file names its archives by their host paths, and the scratch
  // folder's name cannot be known in advance: whatever the state file holds,
  // the run must see that it does not describe this archive and rebuild.
  FUZZ_CHECK(stated.table == rebuilt.table, "a foreign state file changed the monthly table");
  FUZZ_CHECK(stated.json["months"] == rebuilt.json["months"] &&
                 stated.json["all_time"] == rebuilt.json["all_time"],
             "a foreign state file changed the figures");
  norvane::HistoryState state;
  if (norvane::read_history_state(parts[0], state)) {
    norvane::HistoryState again;
    FUZZ_CHECK(
        norvane::read_history_state(norvane::history_state_text(state), again) && again == state,
        "a state does not read back as itself");
  }
  // The state the run leaves always reads back.
  FUZZ_CHECK(norvane::read_history_state(fuzzing::read_bytes(at("STATE.JSN")), state),
             "the state file left behind does not read back");
  return 0;
}
