// Helpers for tests of the run time: a scratch directory and a run time that
// shows its console into a string.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "tests/support/fault_host.h"
#include "tests/support/scratch_folder.h"
#include "textrt/error.h"
#include "textrt/runtime.h"

namespace textrt::testing {

// A scratch folder with the file verbs of the run time's tests.
class ScratchDir {
 public:
  ScratchDir() : folder_("textrt-test"), path_(folder_.path().string()) {}
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
    std::ofstream(*this / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(*this / name); }

 private:
  test_support::ScratchFolder folder_;
  std::string path_;
};

// A run time whose console output is collected in `shown`.
struct CapturedRuntime {
  explicit CapturedRuntime(bool terminal = false, textrt::RuntimeOptions options = {}) {
    options.output = [this](std::string_view bytes) {
      shown.append(bytes);
      ++writes;
    };
    options.terminal = terminal;
    options.real_pauses = false;
    if (!options.environment) {
      options.environment = [this](const char* name) -> const char* {
        auto it = environment.find(name);
        return it == environment.end() ? nullptr : it->second.c_str();
      };
    }
    rt = std::make_unique<textrt::Runtime>(std::move(options));
  }

  std::map<std::string, std::string> environment;
  std::string shown;
  int writes = 0;
  std::unique_ptr<textrt::Runtime> rt;
};

// Run options on a host whose disk is full: every write fails with ENOSPC.
inline textrt::RuntimeOptions full_disk_options(textrt::RuntimeOptions options = {}) {
  auto host = std::make_shared<test_support::FaultHost>();
  host->fill_disk();
  options.host = host;
  return options;
}

// A test with a run time that shows its console into cr.shown.
class RuntimeTest : public ::testing::Test {
 protected:
  CapturedRuntime cr;
  textrt::Runtime& rt = *cr.rt;
};

}  // namespace textrt::testing
