// The archive's own file, read and written through a textrt::Host, so that
// everything PKZIP does to the archive (reading it, writing the new one
// beside it, renaming that into place) is a call a test can make fail. The
// reading is zipfile's (zipfile/archive_reader.h), which the history shares.
#pragma once

#include <zip.h>

#include <string>

#include "textrt/host.h"

namespace pkzip {

// A libzip source for the archive at `path` (a host path), for
// zip_open_from_source. It reads the archive as it stands, as
// zipfile::archive_reader_source does; a missing file is an archive yet to be
// made. libzip's new archive is written to a file
// created beside it ("PATH.XXXXXX", mode 0600 while it is written), given
// the old archive's mode (or 0666 less the umask for a new one) and renamed
// over `path` when libzip commits it; a write that is rolled back or fails
// to commit removes that file. `host` must outlive the source. nullptr and
// `error` set when the source cannot be made.
zip_source_t* archive_file_source(textrt::Host& host, const std::string& path, zip_error_t* error);

}  // namespace pkzip
