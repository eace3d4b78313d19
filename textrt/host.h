// The host's files and programs, behind one interface: every open, read,
// write, seek, flush, look-up, rename, delete, folder making and listing,
// lock and program start of the run time goes through a Host, so a test can
// stand in for any of them (a write that fails, a full disk, a rename or a
// start refused) without touching the whole process. PosixHost is the real
// one and the default; HostWrapper forwards every call, for a test to
// override a few.
//
// Each call returns 0 or the errno of its failure; EINTR is retried inside.
// Calls are made when a file is opened, filled, flushed or closed, never per
// line, so the indirection costs nothing on the per-line path.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace textrt {

// How a rename treats a name already at its target: replaces it (rename),
// fails with EEXIST (RENAME_NOREPLACE), or trades places with it
// (RENAME_EXCHANGE; ENOENT when nothing is there, EINVAL where the file
// system cannot).
enum class RenameMode { Replace, NoReplace, Exchange };

class Host {
 public:
  virtual ~Host() = default;

  // The real host, shared by every run of the process.
  static Host& posix();

  // open(2) with its flags and mode, O_CLOEXEC added; the descriptor in `fd`.
  virtual int open(const std::string& path, int flags, mode_t mode, int& fd) = 0;
  // Creates a new file, mode 0600, named by `pattern` with the six 'X' before
  // its last `suffix_length` bytes replaced by an unpredictable text
  // (mkostemps); `pattern` then holds the name.
  virtual int create_temporary(std::string& pattern, int suffix_length, int& fd) = 0;
  // Up to `size` bytes into `buffer`; `got` is 0 at the end of the file.
  virtual int read(int fd, void* buffer, std::size_t size, std::size_t& got) = 0;
  // All of `bytes`; `written` counts those that reached the file, also when
  // it fails (ENOSPC when the system takes none).
  virtual int write(int fd, std::string_view bytes, std::size_t& written) = 0;
  // Moves the file's position as lseek(2) does (SEEK_SET, SEEK_CUR or
  // SEEK_END); the new position in `position`.
  virtual int seek(int fd, off_t offset, int whence, off_t& position) = 0;
  // Writes the file out to the disk (fsync).
  virtual int flush(int fd) = 0;
  // Takes room on the disk for `length` bytes of the file from `offset`,
  // its size left as it is (fallocate, FALLOC_FL_KEEP_SIZE): a file written
  // into room taken ahead is not given its blocks write by write.
  // EOPNOTSUPP where the file system cannot.
  virtual int reserve(int fd, off_t offset, off_t length) = 0;
  // Cuts the file at `length` bytes, also giving back room taken beyond them
  // (ftruncate).
  virtual int truncate(int fd, off_t length) = 0;
  // Starts writing `length` bytes of the file from `offset` out to the disk
  // and returns without waiting for them (sync_file_range,
  // SYNC_FILE_RANGE_WRITE): flush then has less to wait for. Makes nothing
  // durable; a failure of the writing is told by flush.
  virtual int start_writing_out(int fd, off_t offset, off_t length) = 0;
  virtual int close(int fd) = 0;
  // A file's kind, identity and size: of `path` itself when `follow_links`
  // is false (lstat), of what it leads to otherwise (stat); or of an open
  // file (fstat).
  virtual int stat(const std::string& path, struct stat& st, bool follow_links) = 0;
  virtual int stat_open(int fd, struct stat& st) = 0;
  // Gives an open file its mode (fchmod) / lets it block again after an
  // open with O_NONBLOCK.
  virtual int set_mode(int fd, mode_t mode) = 0;
  virtual int set_blocking(int fd) = 0;
  // Renames `from` to `to`, never following a link at `to`.
  virtual int rename(const std::string& from, const std::string& to,
                     RenameMode mode = RenameMode::Replace) = 0;
  virtual int unlink(const std::string& path) = 0;
  // Creates a new folder, mode 0700, named by `pattern` with its last six
  // 'X' replaced by an unpredictable text (mkdtemp); `pattern` then holds
  // the name. / Removes an empty folder.
  virtual int create_temporary_folder(std::string& pattern) = 0;
  virtual int remove_folder(const std::string& path) = 0;
  // Creates the folder `path` with `mode` less the umask (mkdir); EEXIST
  // when any file has the name.
  virtual int make_folder(const std::string& path, mode_t mode) = 0;
  // The names in `folder` ("." and ".." left out), in the folder's order.
  virtual int list_folder(const std::string& folder, std::vector<std::string>& names) = 0;
  // An exclusive lock on the open file, held by a descriptor of its own put
  // in `lock_fd` until that is closed; EWOULDBLOCK when another holds it.
  virtual int lock(int fd, int& lock_fd) = 0;
  // Whether `path` is a regular file this process may start.
  virtual bool can_start(const std::string& path) = 0;
  // `path` as a full name, from the root ("/BBS/CALLER.LOG"), lexically
  // normal; `path` itself when the working folder cannot be told.
  virtual std::string full_name(const std::string& path) = 0;
  // The name the system's own calls take for `path`: under the working
  // folder, as it is for the process's current folder. For code that makes
  // such calls itself (on folder descriptors, or through a library).
  virtual std::string system_name(const std::string& path) = 0;
  // Starts `program` with `arguments` (the first its name) and `environment`
  // ("NAME=value"), no command interpreter between, in the working folder,
  // and waits for it;
  // `status` as waitpid gives it, 0 and false `waited` when the wait failed.
  virtual int start(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment, int& status, bool& waited) = 0;
};

// The system's own calls. A name that does not start with "/" is taken
// relative to the working folder: the process's current folder, or the
// folder given, in which a started program then also runs. So a test gives
// each run a folder of its own without changing the process's.
class PosixHost : public Host {
 public:
  PosixHost() = default;
  // Names relative to `folder` (made absolute here, from the current folder).
  explicit PosixHost(const std::string& folder);

  int open(const std::string& path, int flags, mode_t mode, int& fd) override;
  int create_temporary(std::string& pattern, int suffix_length, int& fd) override;
  int read(int fd, void* buffer, std::size_t size, std::size_t& got) override;
  int write(int fd, std::string_view bytes, std::size_t& written) override;
  int seek(int fd, off_t offset, int whence, off_t& position) override;
  int flush(int fd) override;
  int reserve(int fd, off_t offset, off_t length) override;
  int truncate(int fd, off_t length) override;
  int start_writing_out(int fd, off_t offset, off_t length) override;
  int close(int fd) override;
  int stat(const std::string& path, struct stat& st, bool follow_links) override;
  int stat_open(int fd, struct stat& st) override;
  int set_mode(int fd, mode_t mode) override;
  int set_blocking(int fd) override;
  int rename(const std::string& from, const std::string& to,
             RenameMode mode = RenameMode::Replace) override;
  int unlink(const std::string& path) override;
  int create_temporary_folder(std::string& pattern) override;
  int remove_folder(const std::string& path) override;
  int make_folder(const std::string& path, mode_t mode) override;
  int list_folder(const std::string& folder, std::vector<std::string>& names) override;
  int lock(int fd, int& lock_fd) override;
  bool can_start(const std::string& path) override;
  std::string full_name(const std::string& path) override;
  std::string system_name(const std::string& path) override { return at(path); }
  int start(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment, int& status, bool& waited) override;

 private:
  // `path` as the system is to take it: under the folder unless it starts
  // with "/". / The same for a name the system fills in (a temporary's),
  // given back as the caller named it.
  std::string at(const std::string& path) const;
  template <class Make>
  int make_named(std::string& pattern, Make make);

  std::string folder_;  // empty: the process's current folder
};

// Forwards every call to `target`, which must outlive it.
class HostWrapper : public Host {
 public:
  explicit HostWrapper(Host& target) : target_(target) {}
  Host& target() const { return target_; }

  int open(const std::string& path, int flags, mode_t mode, int& fd) override {
    return target_.open(path, flags, mode, fd);
  }
  int create_temporary(std::string& pattern, int suffix_length, int& fd) override {
    return target_.create_temporary(pattern, suffix_length, fd);
  }
  int read(int fd, void* buffer, std::size_t size, std::size_t& got) override {
    return target_.read(fd, buffer, size, got);
  }
  int write(int fd, std::string_view bytes, std::size_t& written) override {
    return target_.write(fd, bytes, written);
  }
  int seek(int fd, off_t offset, int whence, off_t& position) override {
    return target_.seek(fd, offset, whence, position);
  }
  int flush(int fd) override { return target_.flush(fd); }
  int reserve(int fd, off_t offset, off_t length) override {
    return target_.reserve(fd, offset, length);
  }
  int truncate(int fd, off_t length) override { return target_.truncate(fd, length); }
  int start_writing_out(int fd, off_t offset, off_t length) override {
    return target_.start_writing_out(fd, offset, length);
  }
  int close(int fd) override { return target_.close(fd); }
  int stat(const std::string& path, struct stat& st, bool follow_links) override {
    return target_.stat(path, st, follow_links);
  }
  int stat_open(int fd, struct stat& st) override { return target_.stat_open(fd, st); }
  int set_mode(int fd, mode_t mode) override { return target_.set_mode(fd, mode); }
  int set_blocking(int fd) override { return target_.set_blocking(fd); }
  int rename(const std::string& from, const std::string& to,
             RenameMode mode = RenameMode::Replace) override {
    return target_.rename(from, to, mode);
  }
  int unlink(const std::string& path) override { return target_.unlink(path); }
  int create_temporary_folder(std::string& pattern) override {
    return target_.create_temporary_folder(pattern);
  }
  int remove_folder(const std::string& path) override { return target_.remove_folder(path); }
  int make_folder(const std::string& path, mode_t mode) override {
    return target_.make_folder(path, mode);
  }
  int list_folder(const std::string& folder, std::vector<std::string>& names) override {
    return target_.list_folder(folder, names);
  }
  int lock(int fd, int& lock_fd) override { return target_.lock(fd, lock_fd); }
  bool can_start(const std::string& path) override { return target_.can_start(path); }
  std::string full_name(const std::string& path) override { return target_.full_name(path); }
  std::string system_name(const std::string& path) override { return target_.system_name(path); }
  int start(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment, int& status, bool& waited) override {
    return target_.start(program, arguments, environment, status, waited);
  }

 private:
  Host& target_;
};

}  // namespace textrt
