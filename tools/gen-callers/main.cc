// gen-callers: writes a synthetic callers log of one node.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tools/gen-callers/call_generator.h"

namespace {

constexpr const char* kUsage =
    "usage: gen-callers [options]\n"
    "  --node K            node number in the logon lines (default 1)\n"
    "  --seed S            seed; the same options give the same log (default 1)\n"
    "  --days N            days covered by the log (default 62)\n"
    "  --end MM-DD-YYYY    last day of the log, or \"today\" (default today)\n"
    "  --megabytes M       size of the log in MB of 1,000,000 bytes; the calls are\n"
    "                      packed as densely as needed (default: by --calls-per-day)\n"
    "  --calls-per-day C   average calls a day without --megabytes (default 45)\n"
    "  --damaged           now and then a record of NUL bytes or one cut short\n"
    "  --ctrl-z            end the log with a Ctrl-Z\n"
    "  --output FILE       write to FILE instead of standard output\n";

// Ends the program with status 2. Since it does not return, callers need no return of their own
// after a bad value.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "gen-callers: %s\n%s", message.c_str(), kUsage);
  std::exit(2);
}

// The whole text must be a number from low to high, both included: for "12x" strtod stops at the
// x, so *end is not the terminator. Callers that want an integer cast the result, so 2.7 becomes
// 2.
double number_option(const char* name, const char* value, double low, double high) {
  char* end = nullptr;
  // strtod sets errno on overflow but does not clear it on success, so an older error would make a
  // good value look bad.
  errno = 0;
  double v = std::strtod(value, &end);
  if (errno != 0 || end == value || *end != '\0' || v < low || v > high) {
    fail(std::string("bad value for ") + name + ": " + value);
  }
  return v;
}

gencallers::CivilDate date_option(const char* value) {
  if (std::string_view(value) == "today") return gencallers::local_today();
  gencallers::CivilDate d;
  // Catches text after the year: "12-31-1995x" converts four items, not three, and is refused.
  char tail = 0;
  if (std::sscanf(value, "%2d-%2d-%4d%c", &d.month, &d.day, &d.year, &tail) != 3 || d.month < 1 ||
      d.month > 12 || d.day < 1 || d.day > 31 || d.year < 1900) {
    fail(std::string("bad date (want MM-DD-YYYY): ") + value);
  }
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  gencallers::GeneratorOptions options;
  options.last_day = gencallers::local_today();
  const char* output = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Steps i onto the option's value, so the loop does not take it for an option; each call
    // consumes one argument.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) fail(std::string("missing value for ") + argv[i]);
      return argv[++i];
    };
    if (arg == "--node") {
      options.node = static_cast<int>(number_option("--node", value(), 1, 99));
    } else if (arg == "--seed") {
      // Up to 1e15 a double holds every whole number exactly, so the seed comes through
      // number_option unchanged.
      options.seed = static_cast<uint64_t>(number_option("--seed", value(), 0, 1e15));
    } else if (arg == "--days") {
      options.days = static_cast<int>(number_option("--days", value(), 1, 36500));
    } else if (arg == "--end") {
      options.last_day = date_option(value());
    } else if (arg == "--megabytes") {
      options.target_bytes =
          static_cast<uint64_t>(number_option("--megabytes", value(), 0.000001, 100000) * 1e6);
    } else if (arg == "--calls-per-day") {
      options.calls_per_day = number_option("--calls-per-day", value(), 0.01, 1e6);
    } else if (arg == "--damaged") {
      options.damaged_records = true;
    } else if (arg == "--ctrl-z") {
      options.ctrl_z = true;
    } else if (arg == "--output" || arg == "-o") {
      output = value();
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      fail("unknown option " + std::string(arg));
    }
  }

  // Opened after all options are read, so a bad one leaves an existing file untouched; binary mode
  // keeps the CR LF bytes as generated.
  std::FILE* out = output ? std::fopen(output, "wb") : stdout;
  if (!out) fail(std::string("cannot create ") + output + ": " + std::strerror(errno));
  gencallers::CallGenerator generator(options);
  std::string chunk;
  chunk.reserve(1 << 21);
  bool more = true;
  while (more) {
    more = generator.next_call(chunk);
    // Calls gather until about 1 MiB. The !more case writes the remainder, which can include a
    // Ctrl-Z appended by the very call that returned false.
    if (chunk.size() >= (1 << 20) || !more) {
      if (std::fwrite(chunk.data(), 1, chunk.size(), out) != chunk.size()) {
        fail(std::string("write failed: ") + std::strerror(errno));
      }
      chunk.clear();
    }
  }
  // Buffered bytes may reach the disk only here, so a full disk can first show now.
  if (std::fclose(out) != 0) fail(std::string("write failed: ") + std::strerror(errno));
  return 0;
}
