// Helpers shared by the fuzz targets: failing loudly, scratch folders, files,
// splitting one input into parts, and run-time options for a silent run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "textrt/runtime.h"

namespace fuzzing {

// Prints the broken promise and aborts, which libFuzzer records as a crash.
[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define FUZZ_CHECK(condition, ...)                  \
  do {                                              \
    if (!(condition)) ::fuzzing::fail(__VA_ARGS__); \
  } while (0)

// A fresh folder for one run, entered on request and removed afterwards.
using test_support::ScratchFolder;

void write_bytes(const std::filesystem::path& path, std::string_view bytes);
std::string read_bytes(const std::filesystem::path& path);

// The names in `dir` (not recursive), sorted.
std::vector<std::string> list_names(const std::filesystem::path& dir);

// Splits the input at every occurrence of `separator` into exactly `count`
// parts: missing parts are empty, the last part keeps any further separators.
std::vector<std::string> split_parts(const uint8_t* data, size_t size, std::string_view separator,
                                     size_t count);

// Options for a run that shows nothing, never waits, sees no environment
// variable except those in `environment` (name=value) and reads the clock
// `reading`.
textrt::RuntimeOptions quiet_options(std::vector<std::string> arguments,
                                     const textrt::ClockReading& reading,
                                     std::vector<std::string> environment = {});

}  // namespace fuzzing
