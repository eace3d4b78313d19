// Where every file the programs make beside a user's files is created and
// put in place. A new file is created exclusively and never through a link
// (O_CREAT|O_EXCL|O_NOFOLLOW), with mode 0600 until it is complete; a file
// that replaces another is written under an unpredictable name beside its
// place, written out to the disk and renamed over the old one, so a reader
// sees the old file or the whole new one, and a link at the final name is
// replaced, never followed.
//
// Every step goes through the run's Host (textrt/host.h), so a test makes
// any one of them fail by wrapping the host, without limits on the whole
// process.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "textrt/host.h"

namespace textrt {

// Asked before a file is put in place, with the final name: true when a file
// there (by the name's device and inode, links followed) must not be
// replaced.
using KeptFile = std::function<bool(const std::string& path)>;

// The error put_in_place returns when KeptFile refused the final name.
inline constexpr int kKeptFile = -1;

// Mode of a complete file: 0666 less the process's umask.
mode_t complete_file_mode();

// Why making a file failed: an errno's text or, for kKeptFile, that the file
// is one of the run's own. file_failure: "path: " and the reason.
std::string failure_reason(int error);
std::string file_failure(const std::string& path, int error);

// The bytes of an input that is no host file (an entry of an archive): puts
// up to n bytes at p and returns how many, 0 at the end. May raise.
using ByteSource = std::function<std::size_t(unsigned char* p, std::size_t n)>;

class FileMaker {
 public:
  explicit FileMaker(Host& host = Host::posix(), KeptFile kept = {});

  Host& host() const { return *host_; }

  // Creates `path` for writing with mode 0600; fails with EEXIST when any
  // file, folder or link has the name. Returns 0 and the descriptor in `fd`,
  // or the errno.
  int create_new(const std::string& path, int& fd) const;
  // All of `bytes` to `fd`; 0 or the errno (ENOSPC when the system takes
  // fewer bytes than asked).
  int write_all(int fd, std::string_view bytes) const;
  // Writes the file out to the disk (fsync).
  int flush(int fd) const;
  // Renames `from` to `to`, replacing a file or link at `to`.
  int rename(const std::string& from, const std::string& to) const;

  // Writes `bytes` to `path` in place: a temporary file beside it, written,
  // flushed, given complete_file_mode and renamed over `path`. On failure
  // the temporary is removed and `path` is as it was. 0 or the errno
  // (kKeptFile when `path` is a file of the run).
  int put_in_place(const std::string& path, std::string_view bytes) const;

  // Makes a folder beside `path` under an unpredictable name
  // ("PATH.XXXXXX.part", mode 0700), to fill and then put in place whole with
  // swap_in. 0 and its name in `made`, or the errno. A Create step.
  int make_folder_beside(const std::string& path, std::string& made) const;
  // Puts the folder `from` at `to` in one rename that never follows a link:
  // when a folder, file or link is at `to`, the two are exchanged
  // (renameat2 RENAME_EXCHANGE), so the old one is then at `from` and
  // `replaced` is true; otherwise `from` is renamed to `to` without
  // replacing anything. Where the file system cannot exchange, the old one is
  // renamed to `from` first. 0 or the errno; a Rename step.
  int swap_in(const std::string& from, const std::string& to, bool& replaced) const;

  // Whether the file at `path` is one the run keeps from every output.
  bool is_kept(const std::string& path) const { return kept_ && kept_(path); }

 private:
  friend class PendingFiles;
  Host* host_;
  KeptFile kept_;
};

// Files of one output, written beside their places first and then put in
// place together, so that a failure while any of them is written leaves
// every old file as it was. They are written out to the disk together, after
// the last is written and before the first is renamed: one after another,
// each sync would wait for the disk on its own. Temporaries that are not put
// in place are removed when the set ends.
class PendingFiles {
 public:
  explicit PendingFiles(const FileMaker& maker) : maker_(maker) {}
  ~PendingFiles();
  PendingFiles(const PendingFiles&) = delete;
  PendingFiles& operator=(const PendingFiles&) = delete;

  // Writes the file that is to replace `path` under a temporary name beside
  // it ("NAME.XXXXXX.part", created as create_new makes a file) and gives it
  // complete_file_mode. 0 or the errno; the temporary is then gone.
  int add(const std::string& path, std::string_view bytes);

  // Flushes every file added, in order, then renames each over its place, in
  // the order added, after asking the KeptFile about it. Stops at the first
  // failure, whose path is put in `failed_path`: a flush that fails leaves
  // every place as it was; files put in place before a failed rename stay.
  // 0 or the errno.
  int put_in_place(std::string& failed_path);

  const FileMaker& maker() const { return maker_; }

 private:
  struct Pending {
    std::string path;
    std::string temporary;
    int fd;  // open until flushed, then -1
  };
  const FileMaker& maker_;
  std::vector<Pending> pending_;
};

}  // namespace textrt
