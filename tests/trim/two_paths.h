// A trimming run over a given log, on the bulk path for plain lines or on the
// per-line path alone, and everything it leaves: exit status, screen and
// cursor, and every file with its bytes. Shared by the test and the fuzz
// target that hold the two paths against each other. No test framework.
//
// The log lies in a folder whose name makes the archiver's command line 125
// characters long, so the run closes every file and then stops with error 5
// instead of starting the archiver: both files are complete, and nothing
// outside the run takes part.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "textrt/clock.h"
#include "textrt/runtime.h"
#include "trim/trim_driver.h"
#include "trim/trim_run.h"

namespace kesti::testing {

struct TrimOutputs {
  int status = 0;
  std::string screen;  // rows 1 to 25, 80 bytes each, then the cursor's row and column
  std::map<std::string, std::string> files;  // path in the working folder -> bytes
  bool operator==(const TrimOutputs&) const = default;
};

inline const std::string kLogFolder(99, 'D');

inline std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs kesti in the current folder, which must hold no file, over `log`;
// with `file_limit` above 0 no file may grow beyond that many bytes, as on a
// disk that fills up there. Removes every file again (the log's folder stays
// for the next run).
inline TrimOutputs trim_outputs(std::string_view log, bool plain_spans, rlim_t file_limit,
                                const textrt::ClockReading& now) {
  namespace fs = std::filesystem;
  fs::create_directories(kLogFolder);
  {
    std::ofstream out(fs::path(kLogFolder) / "L.LOG", std::ios::binary);
    out.write(log.data(), static_cast<std::streamsize>(log.size()));
  }
  textrt::RuntimeOptions options;
  options.arguments = {kLogFolder + "\\L.LOG"};
  options.module_name = kModuleName;
  options.clock = std::make_shared<textrt::FixedClock>(now);
  options.output = [](std::string_view) {};
  options.terminal = false;
  options.real_pauses = false;
  TrimOutputs outputs;
  {
    textrt::Runtime rt(std::move(options));
    auto run = std::make_unique<TrimRun>();
    run->plain_spans = plain_spans;
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    auto previous_handler = signal(SIGXFSZ, SIG_IGN);
    if (file_limit > 0) {
      rlimit limit = previous;
      limit.rlim_cur = file_limit;
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    outputs.status = rt.run([&] { kesti_program(rt, *run); });
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previous_handler);
    for (int r = 1; r <= textrt::kRows; ++r) outputs.screen += rt.console().row_bytes(r);
    outputs.screen +=
        " " + std::to_string(rt.console().row()) + "," + std::to_string(rt.console().column());
  }
  std::vector<fs::path> written;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    if (!entry.is_regular_file()) continue;
    outputs.files[entry.path().string()] = read_whole(entry.path());
    written.push_back(entry.path());
  }
  for (const fs::path& path : written) fs::remove(path);
  return outputs;
}

}  // namespace kesti::testing
