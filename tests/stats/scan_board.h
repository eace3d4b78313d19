// A board in a fresh temporary directory: configuration, door list and node
// logs written by the test, a statistics run over them with a fixed clock, and
// the results read back: DOORS.ERR as bytes, the screen model, the records.
// The test's names are taken in that folder, and each run's host has it as
// its working folder: the process's current folder is never changed.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stats/run_driver.h"
#include "stats/run_options.h"
#include "stats/run_state.h"
#include "tests/support/fault_host.h"
#include "tests/support/scratch_folder.h"
#include "textrt/host.h"
#include "textrt/presenter.h"

namespace norvane::testing {

inline const std::string kCrLf = "\r\n";
inline const std::string kSeparator = "*********************** ERRORS BELOW ****************";

// The lines joined, each ended by CR LF.
inline std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + kCrLf;
  return bytes;
}

// A configuration of fourteen lines: scale 10, the three node logs, the door
// list DOORS.LST, the excluded door, and bulletins B1.TXT ... B4.ANS.
inline std::vector<std::string> config_lines(const std::string& node1, const std::string& node2,
                                             const std::string& node3,
                                             const std::string& excluded = "HIDDEN") {
  return {"10",     node1,    node2,    node3,    "DOORS.LST", excluded, "B1.TXT",
          "B1.ANS", "B2.TXT", "B2.ANS", "B3.TXT", "B3.ANS",    "B4.TXT", "B4.ANS"};
}

// The run date of every test: today is 12-21-1993.
inline textrt::ClockReading run_date() { return {1993, 12, 21, 10, 30, 0, 0}; }

class BoardTest : public ::testing::Test {
 protected:
  void TearDown() override {
    run_.reset();
    rt_.reset();
  }

  // `name` in the test's folder (a full name stays as it is).
  std::filesystem::path at(const std::string& name) const { return scratch_.path() / name; }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
  void write_lines(const std::string& name, const std::vector<std::string>& lines) const {
    write(name, crlf_lines(lines));
  }
  std::string read(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(at(name)); }

  // The host of a run: its working folder `run_folder_` in the test's
  // folder, every call going through a FaultHost asking `file_fault_` and
  // given to `host_faults_` when either is set.
  std::shared_ptr<textrt::Host> run_host() const {
    struct Hosts {
      explicit Hosts(const std::string& folder, test_support::FileFault fault)
          : in_folder(folder), faults(std::move(fault), in_folder) {}
      textrt::PosixHost in_folder;
      test_support::FaultHost faults;
    };
    const std::filesystem::path folder = run_folder_.empty() ? scratch_.path() : at(run_folder_);
    auto hosts = std::make_shared<Hosts>(folder.string(), file_fault_);
    if (!file_fault_ && !host_faults_) return {hosts, &hosts->in_folder};
    if (host_faults_) host_faults_(hosts->faults);
    return {hosts, &hosts->faults};
  }

  textrt::RuntimeOptions options(std::vector<std::string> arguments) {
    textrt::RuntimeOptions o = test_support::quiet_options(std::move(arguments));
    o.module_name = "NORVANE ";
    o.numbered_statements = true;
    o.clock = std::make_shared<textrt::FixedClock>(run_date());
    o.output = [this](std::string_view bytes) { shown_.append(bytes); };
    o.error_output = [this](std::string_view bytes) { error_lines_.append(bytes); };
    o.presenter = presenter_;
    o.host = run_host();
    return o;
  }

  // The whole program, as main runs it; `shown_` gets the final screen.
  int run_program(std::vector<std::string> arguments) {
    return run_norvane(options(std::move(arguments)));
  }

  // The program from its command line (options first), as main runs it after
  // --help and --version; `messages_` gets what it writes to standard error.
  int run_command(std::vector<std::string> arguments) {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* messages = open_memstream(&bytes, &size);
    int status = run_command_line(options(std::move(arguments)), messages);
    std::fclose(messages);
    messages_.assign(bytes, size);
    std::free(bytes);
    return status;
  }

  // The same run with the run time and the records kept for inspection.
  int run_in_process(std::vector<std::string> arguments = {"CFG.TXT"}) {
    rt_ = std::make_unique<textrt::Runtime>(options(std::move(arguments)));
    run_ = std::make_unique<StatsRun>(*rt_);
    return rt_->run([&] { run_statistics(*run_); });
  }

  // Records for calling one routine directly, outside a run: the console
  // cleared, node 1 being read, every failure recorded in `errors_` and
  // skipped as the trap does.
  StatsRun& direct_run() {
    rt_ = std::make_unique<textrt::Runtime>(options({}));
    run_ = std::make_unique<StatsRun>(*rt_);
    rt_->set_error_handler([this](int error) { errors_.push_back(error); });
    rt_->clear_screen();
    rt_->set_color(15, 0);
    run_->scan.current_node = 1;
    run_->config.node_log[0] = "NODE1.LOG";
    run_->config.excluded_door = "HIDDEN";
    return *run_;
  }

  StatsRun& run() { return *run_; }
  textrt::Runtime& runtime() { return *rt_; }
  const textrt::Console& screen() { return rt_->console(); }

  // A row of the screen model without its trailing blanks.
  std::string row(int r) {
    std::string_view bytes = rt_->console().row_bytes(r);
    std::size_t used = bytes.find_last_not_of(' ');
    return std::string(used == std::string_view::npos ? "" : bytes.substr(0, used + 1));
  }

  std::string shown_;
  std::string messages_;
  std::string error_lines_;  // the run's lines on standard error beside the screen
  std::vector<int> errors_;
  test_support::FileFault file_fault_;  // handed to every run
  // When set, given every run's FaultHost to set its faults.
  std::function<void(test_support::FaultHost&)> host_faults_;
  std::string run_folder_;  // of the runs, in the test's folder; "" for itself
  // When set, makes every run's presenter.
  std::function<std::unique_ptr<textrt::ScreenPresenter>()> presenter_;

 private:
  test_support::ScratchFolder scratch_{"norvane-scan"};  // made before any run
  std::unique_ptr<textrt::Runtime> rt_;
  std::unique_ptr<StatsRun> run_;
};

}  // namespace norvane::testing
