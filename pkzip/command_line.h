// PKZIP's command line: PKZIP [-m] [--threads=N] [--] ARCHIVE FILE...
#pragma once

#include <string>
#include <vector>

namespace pkzip {

struct PkzipRequest {
  bool move = false;  // -m: delete each file once the archive is written
  int threads = 0;    // --threads=N: deflate on N threads; 0: one per processor
  std::string archive;
  std::vector<std::string> files;
};

// Options come first, up to "--" or the first argument not beginning with
// "-"; the next argument is the archive, every later one a file. Returns what
// is wrong with the command line, or the empty text when `request` was filled.
std::string parse_command_line(const std::vector<std::string>& arguments, PkzipRequest& request);

}  // namespace pkzip
