// A statistics run with no log behind it, for writing bulletins from counts
// set by the test: the run lives in a fresh temporary directory, the console
// is the in-memory model, and the bulletin files are read back as bytes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "stats/bulletin_writer.h"
#include "stats/run_state.h"
#include "tests/support/fault_host.h"
#include "tests/support/scratch_folder.h"

namespace norvane::testing {

inline const std::string kCrLf = "\r\n";
inline const std::string kEsc = "\x1b";
inline const std::string kWhite = kEsc + "[37;40;1m";
inline const std::string kYellow = kEsc + "[33;40;1m";
inline const std::string kCyan = kEsc + "[36;40;1m";
inline const std::string kRed = kEsc + "[31;40;1m";
inline const std::string kGreen = kEsc + "[32;40;1m";
inline const std::string kReset = kEsc + "[0m";
inline const std::string kAnsiStart = "@POFF@" + kEsc + "[2J";
inline const std::string kColumnTop = kEsc + "[H" + kEsc + "[2B";
inline const std::string kColumnIndent = kEsc + "[40C";

// `n` bar characters (byte 177).
inline std::string bars(std::size_t n) { return std::string(n, static_cast<char>(177)); }

// The colours of one copy: empty in the plain copy.
struct Colours {
  std::string white, yellow, cyan, red, green, reset;
};
inline const Colours kPlainColours{};
inline const Colours kAnsiColours{kWhite, kYellow, kCyan, kRed, kGreen, kReset};

inline std::string footer(const Colours& c) {
  return c.white + " Statistics by Norvane V1.00" + c.reset + kCrLf;
}

// The file split at each CR LF; the CR LF are dropped and a last piece
// without one is kept.
inline std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = bytes.find(kCrLf, start)) != std::string::npos; start = at + 2) {
    lines.push_back(bytes.substr(start, at - start));
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

class BulletinBoard : public ::testing::Test {
 protected:
  BulletinBoard() : rt_(options()), run_(rt_) {}

  // The run's names are taken in the scratch folder, its host's working
  // folder.
  textrt::RuntimeOptions options() const {
    return test_support::quiet_options(
        {}, std::make_shared<textrt::PosixHost>(scratch_.path().string()));
  }

  // Writes bulletin `kind` to `name` in the run time's program body and
  // returns the file's bytes.
  std::string write(BulletinKind kind, const std::string& name) {
    rt_.run([&] { write_bulletin(run_, kind, name); });
    return read(name);
  }
  std::string write_plain(BulletinKind kind, const std::string& name = "PLAIN.BUL") {
    set_plain_style(run_);
    return write(kind, name);
  }
  std::string write_ansi(BulletinKind kind, const std::string& name = "ANSI.BUL") {
    set_ansi_style(run_);
    return write(kind, name);
  }

  std::string read(const std::string& name) const {
    std::ifstream in(scratch_.path() / name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  bool exists(const std::string& name) const {
    return std::filesystem::exists(scratch_.path() / name);
  }

  test_support::ScratchFolder scratch_{"norvane-bulletins"};  // made before the run time
  textrt::Runtime rt_;
  StatsRun run_;
};

}  // namespace norvane::testing
