/*
 * Splits a command line into the move switch, the archive and the files to add. The returned text
 * is the error message, empty on success.
 */
#include "tools/pkzip/command_line.h"

namespace pkzip {

std::string parse_command_line(const std::vector<std::string>& arguments, PkzipRequest& request) {
  request = PkzipRequest{};
  std::size_t i = 0;
  for (; i < arguments.size() && arguments[i].starts_with("-"); ++i) {
    // Ends the options, so an archive name after it may begin with a dash.
    if (arguments[i] == "--") {
      ++i;
      break;
    }
    if (arguments[i] != "-m" && arguments[i] != "-M") return "unknown option " + arguments[i];
    request.move = true;
  }
  if (i == arguments.size()) return "no archive named";
  request.archive = arguments[i++];
  if (i == arguments.size()) return "no file named to add to " + request.archive;
  request.files.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
  return {};
}

}  // namespace pkzip
