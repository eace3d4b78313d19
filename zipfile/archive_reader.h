// An archive's file read through a textrt::Host, as a libzip source, so that
// every open, read, seek and look-up of an archive is a call a test can make
// fail. PKZIP's source (pkzip/archive_file.h) builds its writing on it.
#pragma once

#include <zip.h>

#include <string>

#include "textrt/host.h"

namespace zipfile {

// A libzip source for the archive at `path` (a host path), for
// zip_open_from_source with ZIP_RDONLY: it reads the archive as it stands,
// and a missing file is told as a read error of ENOENT. `host` must outlive
// the source. nullptr and `error` set when the source cannot be made.
zip_source_t* archive_reader_source(textrt::Host& host, const std::string& path,
                                    zip_error_t* error);

// Opens the archive at `path` through `host` to be read, as zip_open does
// with ZIP_RDONLY: nullptr when it cannot be, `code` then libzip's error code
// (ZIP_ER_NOZIP, ZIP_ER_OPEN, ...) and errno the system's error of a failed
// open, read or seek, as zip_open leaves them.
zip_t* open_archive(textrt::Host& host, const std::string& path, int& code);

// The commands of such a source, for a source that adds its own (writing):
// libzip's calls come to command(), which answers those of reading.
class ArchiveReader {
 public:
  ArchiveReader(textrt::Host& host, std::string path);
  virtual ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // The source's answer to `cmd`; ZIP_SOURCE_FREE deletes the object.
  virtual zip_int64_t command(void* data, zip_uint64_t length, zip_source_cmd_t cmd);

  // A source made of `reader` (taken over: freed with the source), or
  // nullptr, `reader` deleted and `error` set.
  static zip_source_t* source(ArchiveReader* reader, zip_error_t* error);

 protected:
  // -1 with the error libzip will ask for.
  zip_int64_t fail(int zip_code, int system_error) {
    zip_error_set(&error_, zip_code, system_error);
    return -1;
  }
  zip_int64_t seek(int fd, void* data, zip_uint64_t length);
  zip_int64_t tell(int fd);

  textrt::Host& host_;
  const std::string path_;
  zip_error_t error_;

 private:
  zip_int64_t stat(void* data, zip_uint64_t length);

  int in_ = -1;  // the archive, open for reading
};

}  // namespace zipfile
