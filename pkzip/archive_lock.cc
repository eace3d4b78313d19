/*
 * Opens the archive's folder, retries its lock every 20 ms until the deadline, and keeps both
 * descriptors until destruction.
 */
#include "pkzip/archive_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <thread>

namespace pkzip {

FolderLock::~FolderLock() {
  if (lock_fd_ >= 0) host_.close(lock_fd_);
  if (fd_ >= 0) host_.close(fd_);
}

bool FolderLock::acquire(const std::string& archive, std::chrono::milliseconds wait) {
  const std::string folder = std::filesystem::path(archive).parent_path().string();
  // A bare "A.ZIP" has no parent path, so "." is opened.
  if (host_.open(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY, 0, fd_) != 0) {
    fd_ = -1;
    return true;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (const int error = host_.lock(fd_, lock_fd_)) {
    if (error != EWOULDBLOCK) return true;
    // Tested after a failed try, so a zero wait still tries once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace pkzip
