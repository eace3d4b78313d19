// A fresh folder per test, the working folder of every run's host (the
// process's current folder stays as it is), the build's bin folder (PKZIP)
// first on PATH, a fixed clock, and the screen, the standard-error
// lines and the run record of a whole run kept for inspection.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pkzip/pkzip_program.h"
#include "tests/pkzip/zip_test_support.h"
#include "tests/support/fault_host.h"
#include "tests/support/scratch_folder.h"
#include "textrt/runtime.h"
#include "trim/trim_driver.h"
#include "trim/trim_run.h"

namespace kesti::testing {

namespace fs = std::filesystem;
using pkzip::testing::incompressible_bytes;
using pkzip::testing::make_zip;
using pkzip::testing::read_zip;
using pkzip::testing::unzip_test_passes;
using pkzip::testing::ZipEntry;

// 21 December 1993, 10:35: the archive-part file is "1221-10.35".
inline constexpr textrt::ClockReading kDecember21 = {1993, 12, 21, 10, 35, 0, 0};
inline constexpr char kPartName[] = "1221-10.35";

// Lines joined with CR LF after each.
inline std::string lines_of(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// `count` lines that are not date lines.
inline std::vector<std::string> event_lines(int count) {
  return std::vector<std::string>(static_cast<std::size_t>(count), "      Minutes Used: 15");
}

inline std::vector<std::string> operator+(std::vector<std::string> a,
                                          const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A screen row as its 80 bytes.
inline std::string row_of(std::string_view text) {
  std::string row(text);
  row.resize(textrt::kColumns, ' ');
  return row;
}

// The names of the files in `folder`, sorted.
inline std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A FaultHost on which starting PKZIP runs it in this process, with the
// arguments and environment kesti gives it, over this same host; what it
// says on standard error is dropped. Any other program starts as usual.
class ArchiverInProcess : public test_support::FaultHost {
 public:
  explicit ArchiverInProcess(textrt::Host& target) : FaultHost({}, target) {}

  int start(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment, int& status, bool& waited) override {
    if (fs::path(program).filename() != "PKZIP") {
      return FaultHost::start(program, arguments, environment, status, waited);
    }
    std::map<std::string, std::string, std::less<>> variables;
    for (const std::string& entry : environment) {
      const std::size_t equals = entry.find('=');
      if (equals != std::string::npos)
        variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    std::FILE* dropped = std::tmpfile();
    if (dropped == nullptr) return errno;
    const int code = pkzip::run_pkzip(
        {arguments.begin() + 1, arguments.end()},
        [&](const char* name) -> const char* {
          const auto it = variables.find(std::string_view(name));
          return it == variables.end() ? nullptr : it->second.c_str();
        },
        dropped, dropped, *this);
    std::fclose(dropped);
    status = W_EXITCODE(code, 0);
    waited = true;
    return 0;
  }
};

class TrimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace("kesti-test");
    folder_host_ = std::make_shared<textrt::PosixHost>(folder().string());
    const char* path = std::getenv("PATH");
    set_environment("PATH", std::string(TEST_BINARY_DIR "/bin:") + (path ? path : ""));
  }

  void TearDown() override { scratch_.reset(); }

  // Runs kesti with these arguments; returns its exit status.
  int run_kesti(std::vector<std::string> arguments, textrt::ClockReading now = kDecember21) {
    return run_kesti(std::move(arguments), std::make_shared<textrt::FixedClock>(now));
  }

  int run_kesti(std::vector<std::string> arguments, std::shared_ptr<textrt::Clock> clock,
                std::shared_ptr<textrt::Host> host = {}) {
    textrt::RuntimeOptions options =
        test_support::quiet_options(std::move(arguments), host ? host : folder_host_);
    options.module_name = kModuleName;
    options.clock = std::move(clock);
    options.environment = [this](const char* name) -> const char* {
      auto it = environment_.find(name);
      return it != environment_.end() ? it->second.c_str() : nullptr;
    };
    error_output_.clear();
    options.error_output = [this](std::string_view bytes) { error_output_ += bytes; };
    runtime_ = std::make_unique<textrt::Runtime>(std::move(options));
    run_ = std::make_unique<TrimRun>();
    return runtime_->run([&] { kesti_program(*runtime_, *run_); });
  }

  // Runs kesti on a host where no file may grow beyond `bytes`, as on a disk
  // that fills up there: the write that goes past it fails.
  int run_kesti_on_full_disk(std::vector<std::string> arguments, std::int64_t bytes) {
    auto host = std::make_shared<test_support::FaultHost>(test_support::FileFault(), *folder_host_);
    host->limit_files(bytes);
    return run_kesti(std::move(arguments), std::make_shared<textrt::FixedClock>(kDecember21), host);
  }

  // Runs kesti on a host where no file may grow beyond `bytes`, and where the
  // archiver kesti starts runs in this process over the same host
  // (ArchiverInProcess), so the full disk reaches the archive too.
  int run_kesti_and_archiver_on_full_disk(std::vector<std::string> arguments, std::int64_t bytes) {
    auto host = std::make_shared<ArchiverInProcess>(*folder_host_);
    host->limit_files(bytes);
    return run_kesti(std::move(arguments), std::make_shared<textrt::FixedClock>(kDecember21), host);
  }

  // The environment kesti's run time sees: these variables alone (PATH set
  // from the process's own at the start). A program it starts gets the
  // process's environment with the run time's variables from this one.
  void set_environment(const std::string& name, const std::string& value) {
    environment_[name] = value;
  }
  const std::string& environment(const std::string& name) { return environment_[name]; }

  std::string row(int r) const { return std::string(runtime_->console().row_bytes(r)); }
  // What the last run wrote to standard error.
  const std::string& error_output() const { return error_output_; }
  const TrimRun& trim_run() const { return *run_; }
  const fs::path& folder() const { return scratch_->path(); }

  // The test's files, by names in its folder (or from the root).
  fs::path in_folder(const fs::path& name) const { return folder() / name; }
  std::string read_file(const fs::path& name) const { return testing::read_file(in_folder(name)); }
  void write_file(const fs::path& name, std::string_view bytes) const {
    testing::write_file(in_folder(name), bytes);
  }
  std::vector<std::string> files_in(const fs::path& name) const {
    return testing::files_in(in_folder(name));
  }
  std::vector<ZipEntry> read_zip(const fs::path& name) const {
    return pkzip::testing::read_zip(in_folder(name));
  }
  void make_zip(const fs::path& name,
                const std::vector<std::pair<std::string, std::string>>& entries) const {
    pkzip::testing::make_zip(in_folder(name), entries);
  }
  bool unzip_test_passes(const fs::path& name) const {
    return pkzip::testing::unzip_test_passes(in_folder(name));
  }

 private:
  std::optional<test_support::ScratchFolder> scratch_;
  // Every run's host: the system's, with the test's folder as its working
  // folder.
  std::shared_ptr<textrt::PosixHost> folder_host_;
  std::map<std::string, std::string> environment_;
  std::unique_ptr<textrt::Runtime> runtime_;
  std::unique_ptr<TrimRun> run_;
  std::string error_output_;
};

}  // namespace kesti::testing
