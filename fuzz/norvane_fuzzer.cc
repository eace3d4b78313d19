// A whole statistics run over an arbitrary board, in a fresh folder per
// input. The input holds the configuration file, the door list and the logs
// LOG1, LOG2 and LOG3, separated by lines "%%" (LF ends those lines). So that
// a run can only touch its own folder, '/', '\' and ':' in the configuration
// become '_' and no drive is mapped.
//
// The listing's bars have no length limit, so a huge count writes until the
// disk is full; the run's host caps each file at 8 MB here, which makes such
// writes fail with error 61 as on a full disk and keeps each run short.
//
// Promises: the run ends with status 0, 1 (the abort lines on the screen) or
// 2 (the fatal error report); it writes nothing but
// DOORS.ERR and the bulletin paths it was given; a log is never changed
// unless a bulletin path names it.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "fuzz/fuzz_support.h"
#include "stats/run_driver.h"
#include "tests/support/fault_host.h"
#include "textrt/host.h"

namespace {

const char* const kInputs[] = {"CONFIG.TXT", "DOORS.LST", "LOG1", "LOG2", "LOG3"};

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The configuration lines as the run reads them, through the run time itself
// on `host`.
std::vector<std::string> configuration_lines(const std::shared_ptr<textrt::Host>& host) {
  textrt::RuntimeOptions options = fuzzing::quiet_options({}, {1993, 12, 21, 10, 35, 0, 0});
  options.host = host;
  textrt::Runtime rt(std::move(options));
  std::vector<std::string> lines;
  // A read that fails ends the lines there.
  textrt::error_of([&] {
    rt.open_file("CONFIG.TXT", 1, textrt::FileMode::Input);
    while (lines.size() < 14 && !rt.at_end(1)) {
      textrt::Text line;
      rt.read_line(1, line);
      lines.push_back(line);
    }
  });
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzzing::split_parts(data, size, "\n%%\n", 5);
  for (char& c : parts[0])
    if (c == '/' || c == '\\' || c == ':') c = '_';

  // The run's names are taken in the scratch folder, its host's working
  // folder.
  fuzzing::ScratchFolder dir("norvane-fuzz");
  const auto in_folder = std::make_shared<textrt::PosixHost>(dir.path().string());
  for (size_t i = 0; i < 5; ++i) fuzzing::write_bytes(dir.path() / kInputs[i], parts[i]);

  std::set<std::string> may_write = {"DOORS.ERR"};
  std::vector<std::string> config = configuration_lines(in_folder);
  for (size_t i = 6; i < config.size(); ++i) may_write.insert(folded(config[i]));

  std::string screen;
  textrt::RuntimeOptions options =
      fuzzing::quiet_options({"CONFIG.TXT"}, {1993, 12, 21, 10, 35, 0, 0});
  options.output = [&screen](std::string_view text) { screen.append(text); };
  auto host = std::make_shared<test_support::FaultHost>(test_support::FileFault(), *in_folder);
  host->limit_files(8 << 20);
  options.host = host;
  int status = norvane::run_norvane(std::move(options));
  FUZZ_CHECK(status == 0 || status == 1 || status == 2, "exit status %d", status);
  if (status == 1)
    FUZZ_CHECK(screen.find(" To many errors, aborting program.") != std::string::npos,
               "status 1 without the abort lines");
  if (status == 2)
    FUZZ_CHECK(screen.find(" at address") != std::string::npos,
               "status 2 without the fatal error report");

  for (const std::string& name : fuzzing::list_names(dir.path())) {
    bool input = std::find(std::begin(kInputs), std::end(kInputs), name) != std::end(kInputs);
    FUZZ_CHECK(input || may_write.count(folded(name)), "the run wrote %s", name.c_str());
  }
  for (size_t i = 2; i < 5; ++i)
    if (!may_write.count(kInputs[i]))
      FUZZ_CHECK(fuzzing::read_bytes(dir.path() / kInputs[i]) == parts[i], "the run changed %s",
                 kInputs[i]);
  return 0;
}
