// The PKZIP program: its front door, command line and archive update.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "textrt/host.h"
#include "textrt/host_path.h"

namespace pkzip {

// Runs PKZIP with argv[1..]: help and version on `out`, every complaint on
// `err`. Returns the exit status (archive_update.h). The archive's files go
// through `host` (update_archive).
int run_pkzip(const std::vector<std::string>& arguments, const textrt::EnvLookup& env,
              std::FILE* out, std::FILE* err, textrt::Host& host = textrt::Host::posix());

}  // namespace pkzip
