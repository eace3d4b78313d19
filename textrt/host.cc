/*
 * Carries out the Host interface with Linux system calls. Every path a call is given goes through
 * at(), which puts a relative one under folder_, the object's only state; calls on an open file
 * need just the descriptor. Results come back through reference parameters, and the return value
 * is 0 or the error number. The calls that may wait, such as open, read, write and the wait for a
 * started program, are repeated when a signal interrupts them.
 */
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
#include <filesystem>
#include <system_error>

namespace textrt {

Host& Host::posix() {
  static PosixHost host;
  return host;
}

PosixHost::PosixHost(const std::string& folder) {
  std::error_code failure;
  // The current folder is read once, here, so a later change of it does not move the names of this
  // host. If it cannot be told, the folder is kept as given. Normalizing can leave a slash at the
  // end, which is cut off because at() adds its own.
  const std::filesystem::path full = std::filesystem::absolute(folder, failure);
  folder_ = (failure ? std::filesystem::path(folder) : full).lexically_normal().string();
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

std::string PosixHost::at(const std::string& path) const {
  if (folder_.empty() || path.starts_with('/')) return path;
  return path.empty() ? folder_ : folder_ + "/" + path;
}

template <class Make>
int PosixHost::make_named(std::string& pattern, Make make) {
  // The system call needs the full name, but the caller gets back a name of the form it gave. With
  // folder "/t" and pattern "a.XXXXXX", `name` is "/t/a.XXXXXX", 11 bytes; the last 8 of them,
  // with the X's filled in, become the new pattern. On failure the pattern is unchanged.
  std::string name = at(pattern);
  const int error = make(name);
  // The system filled in bytes of the pattern's own, the end of `name`.
  if (error == 0) pattern = name.substr(name.size() - pattern.size());
  return error;
}

int PosixHost::open(const std::string& path, int flags, mode_t mode, int& fd) {
  const std::string name = at(path);
  while ((fd = ::open(name.c_str(), flags | O_CLOEXEC, mode)) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int PosixHost::create_temporary(std::string& pattern, int suffix_length, int& fd) {
  return make_named(pattern, [&](std::string& name) {
    fd = ::mkostemps(name.data(), suffix_length, O_CLOEXEC);
    return fd < 0 ? errno : 0;
  });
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
    // Without this a write that takes nothing would repeat forever. A short write is no error:
    // when 4 of 10 bytes are taken, the next turn offers the other 6. `written` is kept up to
    // date, so it is right on the error returns too.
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

int PosixHost::reserve(int fd, off_t offset, off_t length) {
  return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length) == 0 ? 0 : errno;
}

int PosixHost::truncate(int fd, off_t length) { return ::ftruncate(fd, length) == 0 ? 0 : errno; }

int PosixHost::start_writing_out(int fd, off_t offset, off_t length) {
  return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE) == 0 ? 0 : errno;
}

// On Linux the descriptor is already released when close reports EINTR, so this counts as success.
// Calling close again could hit a descriptor opened meanwhile under the same number.
int PosixHost::close(int fd) { return ::close(fd) != 0 && errno != EINTR ? errno : 0; }

int PosixHost::stat(const std::string& path, struct stat& st, bool follow_links) {
  const std::string name = at(path);
  const int r = follow_links ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st);
  return r == 0 ? 0 : errno;
}

int PosixHost::stat_open(int fd, struct stat& st) { return ::fstat(fd, &st) == 0 ? 0 : errno; }

int PosixHost::set_mode(int fd, mode_t mode) { return ::fchmod(fd, mode) == 0 ? 0 : errno; }

// Sets the status flags to 0 rather than clearing one, so O_APPEND is dropped along with
// O_NONBLOCK. The access mode is not changed by F_SETFL.
int PosixHost::set_blocking(int fd) { return ::fcntl(fd, F_SETFL, 0) == 0 ? 0 : errno; }

int PosixHost::rename(const std::string& from, const std::string& to, RenameMode mode) {
  const std::string old_name = at(from);
  const std::string new_name = at(to);
  if (mode == RenameMode::Replace) {
    return std::rename(old_name.c_str(), new_name.c_str()) == 0 ? 0 : errno;
  }
  // These two modes need renameat2, as plain rename replaces its target. swap_in in file_maker.cc
  // takes EINVAL or ENOSYS from here as the sign to do without an exchange, so the errno must be
  // passed on unchanged.
  const unsigned flags = mode == RenameMode::Exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE;
  return ::renameat2(AT_FDCWD, old_name.c_str(), AT_FDCWD, new_name.c_str(), flags) == 0 ? 0
                                                                                         : errno;
}

int PosixHost::create_temporary_folder(std::string& pattern) {
  return make_named(
      pattern, [](std::string& name) { return ::mkdtemp(name.data()) != nullptr ? 0 : errno; });
}

int PosixHost::remove_folder(const std::string& path) {
  return ::rmdir(at(path).c_str()) == 0 ? 0 : errno;
}

int PosixHost::make_folder(const std::string& path, mode_t mode) {
  return ::mkdir(at(path).c_str(), mode) == 0 ? 0 : errno;
}

int PosixHost::unlink(const std::string& path) {
  return ::unlink(at(path).c_str()) == 0 ? 0 : errno;
}

int PosixHost::list_folder(const std::string& folder, std::vector<std::string>& names) {
  DIR* d = ::opendir(at(folder).c_str());
  if (d == nullptr) return errno;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    // Names are added behind whatever the vector already holds; it is not cleared first.
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(d);
  return 0;
}

int PosixHost::lock(int fd, int& lock_fd) {
  // flock ties the lock to the open file description, which the duplicate shares with `fd`. The
  // lock therefore survives closing `fd` as long as `lock_fd` stays open.
  lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (lock_fd < 0) return errno;
  while (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Saved first, as close may overwrite errno.
    const int error = errno;
    ::close(lock_fd);
    lock_fd = -1;
    return error;
  }
  return 0;
}

bool PosixHost::can_start(const std::string& path) {
  const std::string name = at(path);
  struct stat st;
  // The regular-file test is needed because X_OK also holds for a folder that may be searched.
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(name.c_str(), X_OK) == 0;
}

std::string PosixHost::full_name(const std::string& path) {
  std::error_code failure;
  const std::filesystem::path full = std::filesystem::absolute(at(path), failure);
  return failure ? path : full.lexically_normal().string();
}

int PosixHost::start(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment, int& status, bool& waited) {
  auto pointers = [](const std::vector<std::string>& texts) {
    std::vector<char*> list;
    list.reserve(texts.size() + 1);
    // The list only borrows the strings' bytes, so `arguments` and `environment` must stay
    // unchanged until the spawn returns. The cast is there because posix_spawn takes char*
    // although it does not write to the texts.
    for (const std::string& t : texts) list.push_back(const_cast<char*>(t.c_str()));
    // The null pointer marks the end of the list for posix_spawn.
    list.push_back(nullptr);
    return list;
  };
  std::vector<char*> argv = pointers(arguments);
  std::vector<char*> envp = pointers(environment);
  pid_t pid = 0;
  status = 0;
  waited = false;
  // Named from the root when under the folder, as the child changes to the
  // folder before it starts the program.
  const std::string name = at(program);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder_.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
  const int failure =
      ::posix_spawn(&pid, name.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly, so errno is not consulted here.
  if (failure != 0) return failure;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // Returns 0 once the program was started, even if the wait failed: `ended` is then -1, `waited`
  // stays false and `status` keeps its 0. A caller must look at `waited` before it reads `status`
  // as an exit.
  waited = ended == pid;
  return 0;
}

}  // namespace textrt
