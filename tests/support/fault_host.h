// A host for tests that makes chosen calls fail, in the manner of a fault
// injection wrapper: every call goes on to the real host (or another) unless
// the test's hook or a limit says otherwise. Also the one way tests build
// quiet run options: no console, no pauses, no terminal.
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "textrt/host.h"
#include "textrt/runtime.h"

namespace test_support {

// The steps of making a file beside a user's, and of starting a program.
// Create: a file made new (O_EXCL), a temporary file or folder, a folder
// made where none was; Write and Flush: on such a file; Rename: a rename that
// replaces or exchanges (one that must not replace is the second half of one
// of those); Start: any program started.
enum class FileStep { Create, Write, Flush, Rename, Start };

// Asked before each step with the file it makes (a temporary named as the
// file it will replace, its ".XXXXXX.part" left off; for Start the program):
// 0 lets the step go on, an errno fails it with that error.
using FileFault = std::function<int(FileStep step, const std::string& path)>;

class FaultHost : public textrt::HostWrapper {
 public:
  explicit FaultHost(FileFault fault = {}, textrt::Host& target = textrt::Host::posix())
      : HostWrapper(target), fault_(std::move(fault)) {}

  // From now on a file written through this host takes at most `bytes`
  // bytes: the write that would go beyond writes up to there and fails with
  // `error` (EFBIG, as a file size limit does; ENOSPC for a full disk). The
  // bound is on the file's position, counted from its opening, moved by the
  // writes and seeks made through this host.
  void limit_files(std::int64_t bytes, int error = EFBIG) {
    limit_ = bytes;
    limit_error_ = error;
  }
  // Every write fails with ENOSPC, nothing written.
  void fill_disk() { limit_files(0, ENOSPC); }
  // From now on the file `path` (as the run names it to the host) cannot be
  // read: opening it only to read fails with `open_error`, or, when that is
  // 0, it opens and every read of it fails with `read_error`.
  void fail_reading(std::string path, int open_error, int read_error = 0) {
    unreadable_ = std::move(path);
    open_error_ = open_error;
    read_error_ = read_error;
  }

  int open(const std::string& path, int flags, mode_t mode, int& fd) override {
    const bool made = (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0;
    if (made) {
      if (const int e = ask(FileStep::Create, path)) return e;
    }
    const bool unreadable = (flags & O_ACCMODE) == O_RDONLY && path == unreadable_;
    if (unreadable && open_error_ != 0) return open_error_;
    const int error = HostWrapper::open(path, flags, mode, fd);
    if (error == 0) files_[fd] = {made ? path : std::string(), 0, unreadable};
    return error;
  }
  int read(int fd, void* buffer, std::size_t size, std::size_t& got) override {
    const auto it = files_.find(fd);
    if (it != files_.end() && it->second.unreadable) {
      got = 0;
      return read_error_;
    }
    return HostWrapper::read(fd, buffer, size, got);
  }
  int create_temporary(std::string& pattern, int suffix_length, int& fd) override {
    // "NAME.XXXXXX.part": the file it is to replace is NAME.
    const std::size_t cut = pattern.size() - static_cast<std::size_t>(suffix_length) - 7;
    const std::string final_name = pattern.substr(0, cut);
    if (const int e = ask(FileStep::Create, final_name)) return e;
    const int error = HostWrapper::create_temporary(pattern, suffix_length, fd);
    if (error == 0) files_[fd] = {final_name, 0};
    return error;
  }
  int write(int fd, std::string_view bytes, std::size_t& written) override {
    written = 0;
    OpenFile& file = files_[fd];
    if (!file.made.empty()) {
      if (const int e = ask(FileStep::Write, file.made)) return e;
    }
    std::string_view allowed = bytes;
    if (limit_ >= 0) {
      const std::int64_t room = limit_ > file.position ? limit_ - file.position : 0;
      if (static_cast<std::int64_t>(allowed.size()) > room) {
        allowed = allowed.substr(0, static_cast<std::size_t>(room));
      }
    }
    const int error = allowed.empty() ? 0 : HostWrapper::write(fd, allowed, written);
    file.position += static_cast<std::int64_t>(written);
    if (error != 0) return error;
    return allowed.size() < bytes.size() ? limit_error_ : 0;
  }
  int seek(int fd, off_t offset, int whence, off_t& position) override {
    const int error = HostWrapper::seek(fd, offset, whence, position);
    if (error == 0) files_[fd].position = position;
    return error;
  }
  int flush(int fd) override {
    const auto it = files_.find(fd);
    if (it != files_.end() && !it->second.made.empty()) {
      if (const int e = ask(FileStep::Flush, it->second.made)) return e;
    }
    return HostWrapper::flush(fd);
  }
  int close(int fd) override {
    files_.erase(fd);
    return HostWrapper::close(fd);
  }
  int rename(const std::string& from, const std::string& to,
             textrt::RenameMode mode = textrt::RenameMode::Replace) override {
    if (mode != textrt::RenameMode::NoReplace) {
      if (const int e = ask(FileStep::Rename, to)) return e;
    }
    return HostWrapper::rename(from, to, mode);
  }
  int make_folder(const std::string& path, mode_t mode) override {
    if (const int e = ask(FileStep::Create, path)) return e;
    return HostWrapper::make_folder(path, mode);
  }
  int create_temporary_folder(std::string& pattern) override {
    // "NAME.XXXXXX": the folder it is to become is NAME.
    if (const int e = ask(FileStep::Create, pattern.substr(0, pattern.size() - 7))) return e;
    return HostWrapper::create_temporary_folder(pattern);
  }
  int start(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment, int& status, bool& waited) override {
    if (const int e = ask(FileStep::Start, program)) return e;
    return HostWrapper::start(program, arguments, environment, status, waited);
  }

 private:
  struct OpenFile {
    std::string made;           // the file it makes; empty for any other
    std::int64_t position = 0;  // where the next write through this host goes
    bool unreadable = false;    // its reads fail
  };
  int ask(FileStep step, const std::string& path) const { return fault_ ? fault_(step, path) : 0; }

  FileFault fault_;
  std::map<int, OpenFile> files_;
  std::int64_t limit_ = -1;  // none
  int limit_error_ = EFBIG;
  std::string unreadable_;  // none when empty
  int open_error_ = 0;
  int read_error_ = 0;
};

// Run options for a test: the console shown nowhere, no terminal, pauses
// returning at once; a FaultHost when `host` is given.
inline textrt::RuntimeOptions quiet_options(std::vector<std::string> arguments = {},
                                            std::shared_ptr<textrt::Host> host = {}) {
  textrt::RuntimeOptions options;
  options.arguments = std::move(arguments);
  options.output = [](std::string_view) {};
  options.terminal = false;
  options.real_pauses = false;
  options.host = std::move(host);
  return options;
}

}  // namespace test_support
