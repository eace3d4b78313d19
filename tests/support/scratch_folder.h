// A scratch folder for a test, a fuzz run or a benchmark: made fresh,
// entered on request, removed with everything in it when the object goes.
// The one place a test makes a temporary folder.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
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
  // Leaves the folder if it was entered, then removes it; never throws.
  ~ScratchFolder() {
    std::error_code ignored;
    if (previous_) std::filesystem::current_path(*previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Makes the folder the current directory until the object goes.
  void enter() {
    if (!previous_) previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::optional<std::filesystem::path> previous_;
};

}  // namespace test_support
