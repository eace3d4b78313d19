// The modern front door of each program: --help, -h, /? and --version.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace textrt {

struct ProgramInfo {
  std::string_view help;     // the help text, ending with a newline
  std::string_view version;  // one line: name and version
};

// When the only argument asks for help or the version, prints it to `out` and
// returns true (the program then exits 0). Any other argument is the
// program's own business.
bool handle_info_arguments(const std::vector<std::string>& arguments, const ProgramInfo& info,
                           std::FILE* out);

}  // namespace textrt
