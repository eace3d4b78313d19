#include "textrt/file_maker.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace textrt {

namespace {

constexpr char kTemporarySuffix[] = ".part";

// The umask, read without changing it where the system tells it.
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("Umask:"))
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

int close_checked(int fd) {
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace

mode_t complete_file_mode() { return 0666 & ~current_umask(); }

std::string failure_reason(int error) {
  return error == kKeptFile ? "a file this run reads or writes, left as it is"
                            : std::strerror(error);
}

std::string file_failure(const std::string& path, int error) {
  return path + ": " + failure_reason(error);
}

FileMaker::FileMaker(FileFault fault, KeptFile kept)
    : fault_(std::move(fault)), kept_(std::move(kept)) {}

int FileMaker::create_new(const std::string& path, int& fd) const {
  if (fault_) {
    if (const int e = fault_(FileStep::Create, path)) return e;
  }
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  return fd < 0 ? errno : 0;
}

int FileMaker::write_all(int fd, std::string_view bytes, const std::string& path) const {
  if (fault_) {
    if (const int e = fault_(FileStep::Write, path)) return e;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int FileMaker::flush(int fd, const std::string& path) const {
  if (fault_) {
    if (const int e = fault_(FileStep::Flush, path)) return e;
  }
  return ::fsync(fd) == 0 ? 0 : errno;
}

int FileMaker::rename(const std::string& from, const std::string& to) const {
  if (fault_) {
    if (const int e = fault_(FileStep::Rename, to)) return e;
  }
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int FileMaker::make_folder_beside(const std::string& path, std::string& made) const {
  if (fault_) {
    if (const int e = fault_(FileStep::Create, path)) return e;
  }
  // mkdtemp: an unpredictable name, created new with mode 0700.
  std::string folder = path + ".XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) return errno;
  const std::string named = folder + kTemporarySuffix;
  if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, named.c_str(), RENAME_NOREPLACE) != 0) {
    const int error = errno;
    ::rmdir(folder.c_str());
    return error;
  }
  made = named;
  return 0;
}

int FileMaker::swap_in(const std::string& from, const std::string& to, bool& replaced) const {
  replaced = false;
  if (fault_) {
    if (const int e = fault_(FileStep::Rename, to)) return e;
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    replaced = true;
    return 0;
  }
  if (errno == ENOENT) {
    // Nothing at `to` (or `from` is gone, which the rename reports again).
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0
                                                                                            : errno;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // No exchange here: the old one goes aside under a name of its own first,
  // then the new one takes its place.
  const std::string aside = from + ".old";
  if (::renameat2(AT_FDCWD, to.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
    return errno;
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    const int error = errno;
    ::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    return error;
  }
  if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, from.c_str(), RENAME_NOREPLACE) != 0) {
    return 0;  // the new set is in place; the old one stays at its own name
  }
  replaced = true;
  return 0;
}

int FileMaker::put_in_place(const std::string& path, std::string_view bytes) const {
  PendingFiles files(*this);
  std::string failed;
  const int error = files.add(path, bytes);
  return error != 0 ? error : files.put_in_place(failed);
}

PendingFiles::~PendingFiles() {
  for (const Pending& p : pending_) ::unlink(p.temporary.c_str());
}

int PendingFiles::add(const std::string& path, std::string_view bytes) {
  if (maker_.fault_) {
    if (const int e = maker_.fault_(FileStep::Create, path)) return e;
  }
  // mkostemps: an unpredictable name, created with O_EXCL and mode 0600.
  std::string temporary = path + ".XXXXXX" + kTemporarySuffix;
  const int fd = ::mkostemps(temporary.data(), sizeof kTemporarySuffix - 1, O_CLOEXEC);
  if (fd < 0) return errno;
  int error = maker_.write_all(fd, bytes, path);
  if (error == 0) error = maker_.flush(fd, path);
  if (error == 0 && ::fchmod(fd, complete_file_mode()) != 0) error = errno;
  if (const int closed = close_checked(fd); error == 0) error = closed;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  pending_.push_back({path, std::move(temporary)});
  return 0;
}

int PendingFiles::put_in_place(std::string& failed_path) {
  std::size_t done = 0;
  int error = 0;
  for (; done < pending_.size() && error == 0; ++done) {
    const Pending& p = pending_[done];
    error = maker_.is_kept(p.path) ? kKeptFile : maker_.rename(p.temporary, p.path);
    if (error != 0) failed_path = p.path;
  }
  if (error != 0) --done;  // the failed one is still a temporary
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
  return error;
}

}  // namespace textrt
