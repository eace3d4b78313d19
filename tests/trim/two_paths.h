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

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/fault_host.h"
#include "tests/support/frame_recorder.h"
#include "textrt/clock.h"
#include "textrt/presenter.h"
#include "textrt/runtime.h"
#include "trim/trim_driver.h"
#include "trim/trim_run.h"

namespace kesti::testing {

struct TrimOutputs {
  int status = 0;
  std::string screen;  // rows 1 to 25, 80 bytes each, then the cursor's row and column
  std::map<std::string, std::string> files;  // path below the working folder -> bytes
  bool operator==(const TrimOutputs&) const = default;
};

inline const std::string kLogFolder(99, 'D');

using test_support::FrameRecorder;  // tests/support/frame_recorder.h

inline std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether `part` is `whole` with some frames left out.
inline bool is_subsequence(const std::vector<uint64_t>& part, const std::vector<uint64_t>& whole) {
  std::size_t at = 0;
  for (uint64_t frame : part) {
    while (at < whole.size() && whole[at] != frame) ++at;
    if (at == whole.size()) return false;
    ++at;
  }
  return true;
}

// Runs kesti over `log` with `folder`, which must hold no file, as its
// working folder; with `file_limit` above 0 no file may grow beyond that many
// bytes, as on a disk that fills up there; with `frames`, the frames a
// FrameRecorder records are appended to it. Removes every file below
// `folder` again (the log's folder stays for the next run).
inline TrimOutputs trim_outputs(const std::filesystem::path& folder, std::string_view log,
                                bool bulk_path, std::int64_t file_limit,
                                const textrt::ClockReading& now,
                                std::vector<uint64_t>* frames = nullptr) {
  namespace fs = std::filesystem;
  fs::create_directories(folder / kLogFolder);
  {
    std::ofstream out(folder / kLogFolder / "L.LOG", std::ios::binary);
    out.write(log.data(), static_cast<std::streamsize>(log.size()));
  }
  textrt::PosixHost in_folder(folder.string());
  auto host = std::make_shared<test_support::FaultHost>(test_support::FileFault(), in_folder);
  if (file_limit > 0) host->limit_files(file_limit);
  textrt::RuntimeOptions options = test_support::quiet_options({kLogFolder + "\\L.LOG"}, host);
  options.module_name = kModuleName;
  options.clock = std::make_shared<textrt::FixedClock>(now);
  if (frames != nullptr) {
    options.presenter = [frames] { return std::make_unique<FrameRecorder>(*frames); };
  }
  TrimOutputs outputs;
  {
    textrt::Runtime rt(std::move(options));
    auto run = std::make_unique<TrimRun>();
    run->use_bulk_path = bulk_path;
    outputs.status = rt.run([&] { kesti_program(rt, *run); });
    for (int r = 1; r <= textrt::kRows; ++r) outputs.screen += rt.console().row_bytes(r);
    outputs.screen +=
        " " + std::to_string(rt.console().row()) + "," + std::to_string(rt.console().column());
  }
  std::vector<fs::path> written;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    outputs.files[entry.path().lexically_relative(folder).string()] = read_whole(entry.path());
    written.push_back(entry.path());
  }
  for (const fs::path& path : written) fs::remove(path);
  return outputs;
}

}  // namespace kesti::testing
