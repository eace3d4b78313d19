#include "pkzip/archive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string_view>

#include "textrt/file_maker.h"

namespace pkzip {

namespace {

class ArchiveFile {
 public:
  ArchiveFile(textrt::Host& host, std::string path) : host_(host), path_(std::move(path)) {
    zip_error_init(&error_);
  }
  ~ArchiveFile() {
    if (in_ >= 0) host_.close(in_);
    discard_output();
    zip_error_fini(&error_);
  }
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  zip_int64_t command(void* data, zip_uint64_t length, zip_source_cmd_t cmd);

 private:
  // -1 with the error libzip will ask for.
  zip_int64_t fail(int zip_code, int system_error) {
    zip_error_set(&error_, zip_code, system_error);
    return -1;
  }
  zip_int64_t stat(void* data, zip_uint64_t length);
  zip_int64_t seek(int fd, void* data, zip_uint64_t length);
  zip_int64_t tell(int fd);
  zip_int64_t begin_write();
  zip_int64_t commit_write();
  void discard_output();

  textrt::Host& host_;
  const std::string path_;
  zip_error_t error_;
  int in_ = -1;            // the archive, open for reading
  int out_ = -1;           // the new archive being written
  std::string temporary_;  // its name
  mode_t mode_ = 0;        // the mode it gets when complete
};

zip_int64_t ArchiveFile::command(void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
  switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_WRITABLE |
             ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_ACCEPT_EMPTY);
    case ZIP_SOURCE_ACCEPT_EMPTY:
      return 0;  // an empty file is no archive
    case ZIP_SOURCE_STAT:
      return stat(data, length);
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&error_, data, length);
    case ZIP_SOURCE_OPEN:
      if (const int e = host_.open(path_, O_RDONLY, 0, in_)) return fail(ZIP_ER_OPEN, e);
      return 0;
    case ZIP_SOURCE_READ: {
      std::size_t got = 0;
      if (const int e = host_.read(in_, data, length, got)) return fail(ZIP_ER_READ, e);
      return static_cast<zip_int64_t>(got);
    }
    case ZIP_SOURCE_CLOSE:
      host_.close(in_);
      in_ = -1;
      return 0;
    case ZIP_SOURCE_SEEK:
      return seek(in_, data, length);
    case ZIP_SOURCE_TELL:
      return tell(in_);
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
    case ZIP_SOURCE_FREE:
      delete this;
      return 0;
    default:
      return fail(ZIP_ER_OPNOTSUPP, 0);
  }
}

// A missing archive is told as a read error of ENOENT: that is how
// zip_open_from_source knows an archive it is to create.
zip_int64_t ArchiveFile::stat(void* data, zip_uint64_t length) {
  zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
  if (st == nullptr) return -1;
  struct stat file {};
  const int e = in_ >= 0 ? host_.stat_open(in_, file) : host_.stat(path_, file, true);
  if (e != 0) return fail(ZIP_ER_READ, e);
  zip_stat_init(st);
  st->size = static_cast<zip_uint64_t>(file.st_size);
  st->mtime = file.st_mtime;
  st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
  return sizeof(zip_stat_t);
}

zip_int64_t ArchiveFile::seek(int fd, void* data, zip_uint64_t length) {
  const auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &error_);
  if (args == nullptr) return -1;
  off_t position = 0;
  if (const int e = host_.seek(fd, args->offset, args->whence, position)) {
    return fail(ZIP_ER_SEEK, e);
  }
  return 0;
}

zip_int64_t ArchiveFile::tell(int fd) {
  off_t position = 0;
  if (const int e = host_.seek(fd, 0, SEEK_CUR, position)) return fail(ZIP_ER_TELL, e);
  return position;
}

zip_int64_t ArchiveFile::begin_write() {
  struct stat old {};
  mode_ = host_.stat(path_, old, true) == 0 ? (old.st_mode & 07777) : textrt::complete_file_mode();
  temporary_ = path_ + ".XXXXXX";
  if (const int e = host_.create_temporary(temporary_, 0, out_)) {
    temporary_.clear();
    return fail(ZIP_ER_TMPOPEN, e);
  }
  return 0;
}

zip_int64_t ArchiveFile::commit_write() {
  int e = host_.set_mode(out_, mode_);
  const int closed = host_.close(out_);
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

zip_int64_t archive_file_command(void* file, void* data, zip_uint64_t length,
                                 zip_source_cmd_t cmd) {
  return static_cast<ArchiveFile*>(file)->command(data, length, cmd);
}

}  // namespace

zip_source_t* archive_file_source(textrt::Host& host, const std::string& path, zip_error_t* error) {
  auto* file = new (std::nothrow) ArchiveFile(host, path);
  if (file == nullptr) {
    zip_error_set(error, ZIP_ER_MEMORY, 0);
    return nullptr;
  }
  zip_source_t* source = zip_source_function_create(archive_file_command, file, error);
  if (source == nullptr) delete file;
  return source;
}

}  // namespace pkzip
