#include "textrt/file_maker.h"

#include <fcntl.h>
#include <sys/stat.h>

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

}  // namespace

mode_t complete_file_mode() { return 0666 & ~current_umask(); }

std::string failure_reason(int error) {
  return error == kKeptFile ? "a file this run reads or writes, left as it is"
                            : std::strerror(error);
}

std::string file_failure(const std::string& path, int error) {
  return path + ": " + failure_reason(error);
}

FileMaker::FileMaker(Host& host, KeptFile kept) : host_(&host), kept_(std::move(kept)) {}

int FileMaker::create_new(const std::string& path, int& fd) const {
  return host_->open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, fd);
}

int FileMaker::write_all(int fd, std::string_view bytes) const {
  std::size_t written = 0;
  return host_->write(fd, bytes, written);
}

int FileMaker::flush(int fd) const { return host_->flush(fd); }

int FileMaker::rename(const std::string& from, const std::string& to) const {
  return host_->rename(from, to);
}

int FileMaker::make_folder_beside(const std::string& path, std::string& made) const {
  // An unpredictable name, created new with mode 0700.
  std::string folder = path + ".XXXXXX";
  if (const int e = host_->create_temporary_folder(folder)) return e;
  const std::string named = folder + kTemporarySuffix;
  if (const int e = host_->rename(folder, named, RenameMode::NoReplace)) {
    host_->remove_folder(folder);
    return e;
  }
  made = named;
  return 0;
}

int FileMaker::swap_in(const std::string& from, const std::string& to, bool& replaced) const {
  replaced = false;
  const int exchanged = host_->rename(from, to, RenameMode::Exchange);
  if (exchanged == 0) {
    replaced = true;
    return 0;
  }
  if (exchanged == ENOENT) {
    // Nothing at `to` (or `from` is gone, which the rename reports again).
    return host_->rename(from, to, RenameMode::NoReplace);
  }
  if (exchanged != EINVAL && exchanged != ENOSYS) return exchanged;
  // No exchange here: the old one goes aside under a name of its own first,
  // then the new one takes its place.
  const std::string aside = from + ".old";
  if (const int e = host_->rename(to, aside, RenameMode::NoReplace)) return e;
  if (const int e = host_->rename(from, to, RenameMode::NoReplace)) {
    host_->rename(aside, to, RenameMode::NoReplace);
    return e;
  }
  if (host_->rename(aside, from, RenameMode::NoReplace) != 0) {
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
  for (const Pending& p : pending_) {
    if (p.fd >= 0) maker_.host().close(p.fd);
    maker_.host().unlink(p.temporary);
  }
}

int PendingFiles::add(const std::string& path, std::string_view bytes) {
  Host& host = maker_.host();
  std::string temporary = path + ".XXXXXX" + kTemporarySuffix;
  int fd = -1;
  if (const int e = host.create_temporary(temporary, sizeof kTemporarySuffix - 1, fd)) return e;
  int error = maker_.write_all(fd, bytes);
  if (error == 0) error = host.set_mode(fd, complete_file_mode());
  if (error != 0) {
    host.close(fd);
    host.unlink(temporary);
    return error;
  }
  // Only a start, so that the set's syncs find the bytes on their way: the
  // sync is what makes the file durable and tells a failure of the writing.
  if (!bytes.empty()) host.start_writing_out(fd, 0, static_cast<off_t>(bytes.size()));
  pending_.push_back({path, std::move(temporary), fd});
  return 0;
}

int PendingFiles::put_in_place(std::string& failed_path) {
  Host& host = maker_.host();
  for (Pending& p : pending_) {
    if (p.fd < 0) continue;
    int error = maker_.flush(p.fd);
    if (const int closed = host.close(p.fd); error == 0) error = closed;
    p.fd = -1;
    if (error != 0) {
      failed_path = p.path;
      return error;
    }
  }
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
