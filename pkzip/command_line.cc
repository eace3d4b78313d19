/*
 * Turns PKZIP's argument list into a PkzipRequest in one pass from left to right: options, then
 * the archive, then the files. An index carries the position from one stage to the next, and the
 * first problem ends the parse with its message.
 */
#include "pkzip/command_line.h"

#include <charconv>
#include <string_view>

#include "pkzip/parallel_deflate.h"

namespace pkzip {

namespace {

constexpr std::string_view kThreadsOption = "--threads=";

bool parse_threads(std::string_view digits, int& threads) {
  int n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The whole text must be a number in range: "8x" stops before its end, "" and an overflowing
  // number give an error, and "-3" parses but is below 1.
  if (error != std::errc() || end != digits.data() + digits.size() || n < 1 || n > kMaxThreads) {
    return false;
  }
  threads = n;
  return true;
}

}  // namespace

std::string parse_command_line(const std::vector<std::string>& arguments, PkzipRequest& request) {
  // Resets the caller's request, so no value of an earlier parse survives. A parse that fails
  // later leaves it partly filled.
  request = PkzipRequest{};
  std::size_t i = 0;
  for (; i < arguments.size() && arguments[i].starts_with("-"); ++i) {
    if (arguments[i] == "--") {
      ++i;
      break;
    }
    // Tested before the -m check below, which rejects every other option. A repeated --threads=
    // overwrites the earlier number.
    if (arguments[i].starts_with(kThreadsOption)) {
      if (!parse_threads(arguments[i].substr(kThreadsOption.size()), request.threads)) {
        return "--threads takes a number from 1 to " + std::to_string(kMaxThreads);
      }
      continue;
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
