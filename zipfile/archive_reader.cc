/*
 * Lets libzip read an archive through the Host's file calls instead of opening the file itself.
 * open_archive wraps an ArchiveReader in a function source, and libzip then drives it through
 * command with open, read, seek, tell and close requests. A failed request leaves its cause in
 * error_, which libzip fetches with ZIP_SOURCE_ERROR. Once the source exists it owns the reader,
 * which deletes itself on ZIP_SOURCE_FREE.
 */
#include "zipfile/archive_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

namespace zipfile {

namespace {

zip_int64_t reader_command(void* reader, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
  return static_cast<ArchiveReader*>(reader)->command(data, length, cmd);
}

}  // namespace

ArchiveReader::ArchiveReader(textrt::Host& host, std::string path)
    : host_(host), path_(std::move(path)) {
  zip_error_init(&error_);
}

ArchiveReader::~ArchiveReader() {
  // Closes the file if the source is freed while still open; ZIP_SOURCE_CLOSE sets in_ to -1, so
  // it is not closed twice.
  if (in_ >= 0) host_.close(in_);
  zip_error_fini(&error_);
}

zip_int64_t ArchiveReader::command(void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
  switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
      // The seekable set does not include ZIP_SOURCE_ACCEPT_EMPTY, so that command has to be added
      // for libzip to ask it.
      return ZIP_SOURCE_SUPPORTS_SEEKABLE |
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
      // A count of 0 tells libzip that the end of the file is reached.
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
    case ZIP_SOURCE_FREE:
      // No member may be touched after this, as the reader is gone.
      delete this;
      return 0;
    default:
      return fail(ZIP_ER_OPNOTSUPP, 0);
  }
}

// A missing archive is told as a read error of ENOENT: that is how
// zip_open_from_source knows an archive it is to create.
zip_int64_t ArchiveReader::stat(void* data, zip_uint64_t length) {
  // The macro checks length against the structure's size and sets error_ itself when it is too
  // small, so -1 is enough here.
  zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
  if (st == nullptr) return -1;
  struct stat file {};
  // An open file is asked by its descriptor, so the size belongs to the file being read even if
  // the path now names another.
  const int e = in_ >= 0 ? host_.stat_open(in_, file) : host_.stat(path_, file, true);
  if (e != 0) return fail(ZIP_ER_READ, e);
  zip_stat_init(st);
  st->size = static_cast<zip_uint64_t>(file.st_size);
  st->mtime = file.st_mtime;
  st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
  return sizeof(zip_stat_t);
}

zip_int64_t ArchiveReader::seek(int fd, void* data, zip_uint64_t length) {
  const auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &error_);
  if (args == nullptr) return -1;
  off_t position = 0;
  if (const int e = host_.seek(fd, args->offset, args->whence, position)) {
    return fail(ZIP_ER_SEEK, e);
  }
  return 0;
}

zip_int64_t ArchiveReader::tell(int fd) {
  off_t position = 0;
  if (const int e = host_.seek(fd, 0, SEEK_CUR, position)) return fail(ZIP_ER_TELL, e);
  return position;
}

zip_source_t* ArchiveReader::source(ArchiveReader* reader, zip_error_t* error) {
  if (reader == nullptr) {
    zip_error_set(error, ZIP_ER_MEMORY, 0);
    return nullptr;
  }
  zip_source_t* source = zip_source_function_create(reader_command, reader, error);
  // Without a source nobody would send ZIP_SOURCE_FREE, so the reader is deleted here.
  if (source == nullptr) delete reader;
  return source;
}

zip_source_t* archive_reader_source(textrt::Host& host, const std::string& path,
                                    zip_error_t* error) {
  // A failed allocation arrives in source as null and becomes ZIP_ER_MEMORY instead of an
  // exception.
  return ArchiveReader::source(new (std::nothrow) ArchiveReader(host, path), error);
}

zip_t* open_archive(textrt::Host& host, const std::string& path, int& code) {
  zip_error_t error;
  zip_error_init(&error);
  zip_t* archive = nullptr;
  if (zip_source_t* source = archive_reader_source(host, path, &error)) {
    archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    // zip_open_from_source takes over the source only on success; after a failure it is still ours
    // to free, and the reader goes with it.
    if (archive == nullptr) zip_source_free(source);
  }
  code = zip_error_code_zip(&error);
  // errno is set only when the libzip error carries a system error number; for others, such as a
  // file that is no archive, the caller has only code to go by.
  if (archive == nullptr && zip_error_system_type(&error) == ZIP_ET_SYS) {
    errno = zip_error_code_system(&error);
  }
  zip_error_fini(&error);
  return archive;
}

}  // namespace zipfile
