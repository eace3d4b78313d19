/*
 * Answers libzip's source commands for an archive, taking the write side here and leaving the
 * other commands to the inherited reader. A write starts in begin_write, goes through writes and
 * seeks on the temporary file, and ends in commit_write or a rollback. Between those calls out_
 * and temporary_ hold what is still to be closed and removed, so discard_output can clean up from
 * any point.
 */
#include "pkzip/archive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string_view>

#include "textrt/file_maker.h"
#include "zipfile/archive_reader.h"

namespace pkzip {

namespace {

// The archive read as any archive is, and its new version written beside it.
class ArchiveFile : public zipfile::ArchiveReader {
 public:
  using ArchiveReader::ArchiveReader;
  ~ArchiveFile() override { discard_output(); }

  zip_int64_t command(void* data, zip_uint64_t length, zip_source_cmd_t cmd) override;

 private:
  zip_int64_t begin_write();
  zip_int64_t commit_write();
  void discard_output();

  int out_ = -1;           // the new archive being written
  std::string temporary_;  // its name
  mode_t mode_ = 0;        // the mode it gets when complete
};

zip_int64_t ArchiveFile::command(void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
  switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
      // ACCEPT_EMPTY is only announced here; the command itself falls to the default case.
      return ZIP_SOURCE_SUPPORTS_WRITABLE |
             ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_ACCEPT_EMPTY);
    case ZIP_SOURCE_BEGIN_WRITE:
      return begin_write();
    case ZIP_SOURCE_WRITE: {
      std::size_t written = 0;
      const std::string_view bytes(static_cast<const char*>(data), length);
      if (const int e = host_.write(out_, bytes, written)) return fail(ZIP_ER_WRITE, e);
      return static_cast<zip_int64_t>(written);
    }
    case ZIP_SOURCE_SEEK_WRITE:
      return seek(out_, data, length);
    case ZIP_SOURCE_TELL_WRITE:
      return tell(out_);
    case ZIP_SOURCE_COMMIT_WRITE:
      return commit_write();
    case ZIP_SOURCE_ROLLBACK_WRITE:
      discard_output();
      return 0;
    case ZIP_SOURCE_REMOVE:
      if (const int e = host_.unlink(path_)) return fail(ZIP_ER_REMOVE, e);
      return 0;
    default:
      return ArchiveReader::command(data, length, cmd);
  }
}

zip_int64_t ArchiveFile::begin_write() {
  struct stat old {};
  // The mask drops the file type: 0100640 gives 0640. Any failure of stat, not just a missing
  // file, takes the new-file mode.
  mode_ = host_.stat(path_, old, true) == 0 ? (old.st_mode & 07777) : textrt::complete_file_mode();
  temporary_ = path_ + ".XXXXXX";
  if (const int e = host_.create_temporary(temporary_, 0, out_)) {
    // Without this, discard_output would unlink a name that was never created.
    temporary_.clear();
    return fail(ZIP_ER_TMPOPEN, e);
  }
  return 0;
}

zip_int64_t ArchiveFile::commit_write() {
  int e = host_.set_mode(out_, mode_);
  // Closed even when set_mode failed; the earlier error is the one reported.
  const int closed = host_.close(out_);
  // Reset before discard_output can run, which would otherwise close the descriptor twice.
  out_ = -1;
  if (e == 0) e = closed;
  if (e != 0) {
    discard_output();
    return fail(ZIP_ER_WRITE, e);
  }
  if ((e = host_.rename(temporary_, path_)) != 0) {
    discard_output();
    return fail(ZIP_ER_RENAME, e);
  }
  // Now renamed, so the destructor has nothing left to unlink.
  temporary_.clear();
  return 0;
}

// Closes and removes a new archive not put in place.
void ArchiveFile::discard_output() {
  if (out_ >= 0) host_.close(out_);
  out_ = -1;
  if (!temporary_.empty()) host_.unlink(temporary_);
  temporary_.clear();
}

}  // namespace

zip_source_t* archive_file_source(textrt::Host& host, const std::string& path, zip_error_t* error) {
  return zipfile::ArchiveReader::source(new (std::nothrow) ArchiveFile(host, path), error);
}

}  // namespace pkzip
