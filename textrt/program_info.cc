/*
 * Answers a lone help or version request by writing the caller's ready-made text, flushing it and
 * returning true; any other argument list writes nothing and returns false.
 */
#include "textrt/program_info.h"

namespace textrt {

bool handle_info_arguments(const std::vector<std::string>& arguments, const ProgramInfo& info,
                           std::FILE* out) {
  if (arguments.size() != 1) return false;
  const std::string& a = arguments[0];
  if (a == "--help" || a == "-h" || a == "/?") {
    std::fwrite(info.help.data(), 1, info.help.size(), out);
  } else if (a == "--version") {
    std::fwrite(info.version.data(), 1, info.version.size(), out);
    std::fputc('\n', out);
  } else {
    return false;
  }
  std::fflush(out);
  return true;
}

}  // namespace textrt
