// One PKZIP at a time on the archives of a folder. libzip writes a new
// archive beside the old one and renames it into place, so a lock on the
// archive itself would be on a file that the first PKZIP replaces; the
// folder holding it stays, and two PKZIPs on one archive that each hold it in
// turn cannot lose an entry.
#pragma once

#include <chrono>
#include <string>

#include "textrt/host.h"

namespace pkzip {

// How long a PKZIP waits for another in the same folder to finish.
inline constexpr std::chrono::milliseconds kLockWait{60'000};

class FolderLock {
 public:
  // The folder is opened and locked through `host`, which must outlive the
  // lock.
  explicit FolderLock(textrt::Host& host = textrt::Host::posix()) : host_(host) {}
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes an exclusive advisory lock (flock) on the folder of the host path
  // `archive`, waiting at most `wait` while another holds it. False only
  // when the wait ran out; a folder that cannot be opened or locked at all
  // is left to the update to report.
  bool acquire(const std::string& archive, std::chrono::milliseconds wait);

 private:
  textrt::Host& host_;
  int fd_ = -1;       // the folder
  int lock_fd_ = -1;  // the descriptor holding its lock
};

}  // namespace pkzip
