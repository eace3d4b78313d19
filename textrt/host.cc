#include "textrt/host.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace textrt {

Host& Host::posix() {
  static PosixHost host;
  return host;
}

int PosixHost::open(const std::string& path, int flags, mode_t mode, int& fd) {
  while ((fd = ::open(path.c_str(), flags | O_CLOEXEC, mode)) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int PosixHost::create_temporary(std::string& pattern, int suffix_length, int& fd) {
  fd = ::mkostemps(pattern.data(), suffix_length, O_CLOEXEC);
  return fd < 0 ? errno : 0;
}

int PosixHost::read(int fd, void* buffer, std::size_t size, std::size_t& got) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int PosixHost::write(int fd, std::string_view bytes, std::size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

int PosixHost::seek(int fd, off_t offset, int whence, off_t& position) {
  position = ::lseek(fd, offset, whence);
  return position < 0 ? errno : 0;
}

int PosixHost::flush(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

int PosixHost::close(int fd) { return ::close(fd) != 0 && errno != EINTR ? errno : 0; }

int PosixHost::stat(const std::string& path, struct stat& st, bool follow_links) {
  const int r = follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  return r == 0 ? 0 : errno;
}

int PosixHost::stat_open(int fd, struct stat& st) { return ::fstat(fd, &st) == 0 ? 0 : errno; }

int PosixHost::set_mode(int fd, mode_t mode) { return ::fchmod(fd, mode) == 0 ? 0 : errno; }

int PosixHost::set_blocking(int fd) { return ::fcntl(fd, F_SETFL, 0) == 0 ? 0 : errno; }

int PosixHost::rename(const std::string& from, const std::string& to, RenameMode mode) {
  if (mode == RenameMode::Replace) return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  const unsigned flags = mode == RenameMode::Exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE;
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0 ? 0 : errno;
}

int PosixHost::create_temporary_folder(std::string& pattern) {
  return ::mkdtemp(pattern.data()) != nullptr ? 0 : errno;
}

int PosixHost::remove_folder(const std::string& path) {
  return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

int PosixHost::make_folder(const std::string& path, mode_t mode) {
  return ::mkdir(path.c_str(), mode) == 0 ? 0 : errno;
}

int PosixHost::unlink(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int PosixHost::list_folder(const std::string& folder, std::vector<std::string>& names) {
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return errno;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(d);
  return 0;
}

int PosixHost::lock(int fd, int& lock_fd) {
  lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (lock_fd < 0) return errno;
  while (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(lock_fd);
    lock_fd = -1;
    return error;
  }
  return 0;
}

bool PosixHost::can_start(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

int PosixHost::start(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment, int& status, bool& waited) {
  auto pointers = [](const std::vector<std::string>& texts) {
    std::vector<char*> list;
    list.reserve(texts.size() + 1);
    for (const std::string& t : texts) list.push_back(const_cast<char*>(t.c_str()));
    list.push_back(nullptr);
    return list;
  };
  std::vector<char*> argv = pointers(arguments);
  std::vector<char*> envp = pointers(environment);
  pid_t pid = 0;
  status = 0;
  waited = false;
  const int failure =
      ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
  if (failure != 0) return failure;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  waited = ended == pid;
  return 0;
}

}  // namespace textrt
