// A scratch folder for a test, a fuzz run or a benchmark: made fresh, removed
// with everything in it when the object goes. The one place a test makes a
// temporary folder. It is never entered: a run takes its names in it through
// a host whose working folder it is (textrt::PosixHost(folder)).
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace test_support {

class ScratchFolder {
 public:
  // Makes the folder `prefix` and six random characters under $TMPDIR, or
  // /tmp without one. Throws std::system_error when it cannot be made.
  explicit ScratchFolder(std::string_view prefix) : path_(make_folder(prefix)) {}

  // Makes such a folder and leaves removing it to the caller.
  static std::filesystem::path make_folder(std::string_view prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" +
                          std::string(prefix) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    return pattern;
  }
  // Removes the folder; never throws.
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
