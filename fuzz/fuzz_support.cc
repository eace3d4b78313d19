/*
 * Gives the fuzz targets their way to fail, their file access, the splitting of inputs and the
 * options of a run. Broken promises and failed writes both end in fail, so callers have no result
 * to test. Reading is different: a file that cannot be opened reads as empty bytes.
 */
#include "fuzz/fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "tests/support/fault_host.h"

namespace fuzzing {

void fail(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("broken promise: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  // abort runs no destructors, so a scratch folder the caller holds is left on disk.
  std::abort();
}

void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("cannot write %s", path.c_str());
}

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> list_names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  // A directory is listed in no specified order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> split_parts(const uint8_t* data, size_t size, std::string_view separator,
                                     size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    size_t at = rest.find(separator);
    if (at == std::string_view::npos) break;
    parts.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + separator.size());
  }
  parts.emplace_back(rest);
  // Fills up with empty parts when separators were missing, so callers may index up to count - 1
  // without a test.
  parts.resize(count);
  return parts;
}

textrt::RuntimeOptions quiet_options(std::vector<std::string> arguments,
                                     const textrt::ClockReading& reading,
                                     std::vector<std::string> environment) {
  textrt::RuntimeOptions options = test_support::quiet_options(std::move(arguments));
  options.clock = std::make_shared<textrt::FixedClock>(reading);
  // Copies of the lookup share this one vector, so the pointers it returns into the strings stay
  // valid while one copy lives.
  auto values = std::make_shared<std::vector<std::string>>(std::move(environment));
  options.environment = [values](const char* name) -> const char* {
    size_t length = std::strlen(name);
    // The name must be followed directly by '=': "PATH=/bin" answers to "PATH" but not to "PAT".
    // The first match wins, and "A=" gives an empty string, not null.
    for (const std::string& entry : *values)
      if (entry.size() > length && entry.compare(0, length, name) == 0 && entry[length] == '=')
        return entry.c_str() + length + 1;
    return nullptr;
  };
  return options;
}

}  // namespace fuzzing
