// A fresh folder per test as the current directory, the build's bin folder
// (PKZIP) first on PATH, a fixed clock, and the screen and run record of a
// whole run kept for inspection.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "textrt/runtime.h"
#include "trim/trim_driver.h"
#include "trim/trim_run.h"

namespace kesti::testing {

namespace fs = std::filesystem;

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

// The entries of a ZIP archive and their contents, read with libzip.
struct ZipEntry {
  std::string name;
  std::string data;
  int method;
  bool operator==(const ZipEntry&) const = default;
};

inline void PrintTo(const ZipEntry& e, std::ostream* os) {
  *os << "{" << e.name << ", " << e.data.size() << " bytes, method " << e.method << "}";
}

inline std::vector<ZipEntry> read_zip(const fs::path& path) {
  std::vector<ZipEntry> entries;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) {
    ADD_FAILURE() << "cannot open " << path << ": libzip error " << error;
    return entries;
  }
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
    std::string data(st.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    zip_int64_t got = file ? zip_fread(file, data.data(), st.size) : -1;
    if (file) zip_fclose(file);
    EXPECT_EQ(got, static_cast<zip_int64_t>(st.size)) << st.name;
    entries.push_back({st.name, data, st.comp_method});
  }
  zip_discard(archive);
  return entries;
}

// Writes a ZIP archive holding these entries, stored.
inline void make_zip(const fs::path& path,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr) << path;
  for (const auto& [name, data] : entries) {
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    zip_int64_t index = zip_file_add(archive, name.c_str(), source, 0);
    ASSERT_GE(index, 0) << name;
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  ASSERT_EQ(zip_close(archive), 0) << path;
}

// `size` bytes that deflate cannot shrink.
inline std::string incompressible_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

// True when `unzip -t` finds the archive sound.
inline bool unzip_test_passes(const fs::path& path) {
  std::string command = "unzip -tqq '" + path.string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

class TrimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kesti-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    previous_folder_ = fs::current_path();
    fs::current_path(folder_);
    const char* path = std::getenv("PATH");
    previous_path_ = path ? path : "";
    setenv("PATH", (std::string(TEST_BINARY_DIR "/bin:") + previous_path_).c_str(), 1);
  }

  void TearDown() override {
    setenv("PATH", previous_path_.c_str(), 1);
    fs::current_path(previous_folder_);
    fs::remove_all(folder_);
  }

  // Runs kesti with these arguments; returns its exit status.
  int run_kesti(std::vector<std::string> arguments, textrt::ClockReading now = kDecember21) {
    textrt::RuntimeOptions options;
    options.arguments = std::move(arguments);
    options.module_name = kModuleName;
    options.clock = std::make_shared<textrt::FixedClock>(now);
    options.output = [](std::string_view) {};
    options.terminal = false;
    options.real_pauses = false;
    runtime_ = std::make_unique<textrt::Runtime>(std::move(options));
    run_ = std::make_unique<TrimRun>();
    return runtime_->run([&] { kesti_program(*runtime_, *run_); });
  }

  std::string row(int r) const { return std::string(runtime_->console().row_bytes(r)); }
  const TrimRun& trim_run() const { return *run_; }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
  fs::path previous_folder_;
  std::string previous_path_;
  std::unique_ptr<textrt::Runtime> runtime_;
  std::unique_ptr<TrimRun> run_;
};

}  // namespace kesti::testing
