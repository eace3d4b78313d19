// Adding files to a ZIP archive with libzip, and the move that deletes them
// once the archive is safely written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "pkzip/command_line.h"
#include "textrt/host.h"
#include "textrt/host_path.h"

namespace pkzip {

// Exit statuses of PKZIP.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUnchanged = 1;   // archive and files left as they were
inline constexpr int kExitUsage = 2;       // wrong command line, nothing touched
inline constexpr int kExitNotDeleted = 3;  // archive written, a file not deleted

// The name a file is stored under: what follows its last "\", "/" or drive
// colon, as written.
std::string entry_name_for(std::string_view file);

// Adds each file (deflated) to the archive, created when absent. An entry of
// the same name that holds the same bytes already holds the file and stays;
// one with other bytes is kept under the first free name "NAME.1", "NAME.2",
// ..., so nothing archived is lost. Names are DOS
// names mapped through `env`. The new archive is written beside the old one and renamed into place
// on success, so any failure leaves the old archive and every file as they were. Only then, for a
// move, the files are deleted. Each failure is reported on `err` with the file it concerns; returns
// the exit status. The archive is read, written, put in place and synced, and the moved files
// deleted, through `host`.
int update_archive(const PkzipRequest& request, const textrt::EnvLookup& env, std::FILE* err,
                   textrt::Host& host = textrt::Host::posix());

}  // namespace pkzip
