// make-history: a board's history as kesti leaves it. For each node a month
// of generated calls is added to its callers log, then kesti runs on the
// first of the next month at 04:0n, as a nightly job would, and its new log
// takes the old one's place; its archiver moves each part into CALLERn.ZIP.
// Everything happens in the current folder.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "textrt/runtime.h"
#include "tools/gen-callers/call_generator.h"
#include "trim/trim_driver.h"

namespace {

constexpr const char* kUsage =
    "usage: make-history --pkzip DIR [options]\n"
    "  --pkzip DIR        the folder that holds PKZIP, which kesti starts\n"
    "  --nodes K          nodes 1 to K (default 3)\n"
    "  --months N         months of calls (default 12)\n"
    "  --first MM-YYYY    the first month (default 01-1995)\n"
    "  --megabytes M      size of each month's calls per node (default: 45 calls a day)\n"
    "  --calls-per-day C  average calls a day without --megabytes (default 45)\n";

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "make-history: %s\n%s", message.c_str(), kUsage);
  std::exit(2);
}

// Needs no errno check for overflow: strtod then returns an infinity, which falls outside the
// range.
double number(const char* name, const char* value, double low, double high) {
  char* end = nullptr;
  const double v = std::strtod(value, &end);
  if (end == value || *end != '\0' || v < low || v > high) {
    fail(std::string("bad value for ") + name + ": " + value);
  }
  return v;
}

// Counts from the first of the month to the first of the next, so leap years come out of the
// calendar functions: February 1996 gives 29. December takes January of the following year.
int days_in(int year, int month) {
  const gencallers::CivilDate first{year, month, 1};
  const gencallers::CivilDate next{month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1};
  return static_cast<int>(gencallers::days_from_civil(next) - gencallers::days_from_civil(first));
}

// Append mode creates the log in the first month and later adds to what the previous run left.
// fclose is part of the test because buffered bytes may fail only there.
void append(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
      std::fclose(f) != 0) {
    fail("cannot write " + path + ": " + std::strerror(errno));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string pkzip_dir;
  int nodes = 3;
  int months = 12;
  int year = 1995;
  int month = 1;
  double megabytes = 0;
  double calls_per_day = 45;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) fail(std::string("missing value for ") + argv[i]);
      return argv[++i];
    };
    if (arg == "--pkzip") {
      pkzip_dir = value();
    } else if (arg == "--nodes") {
      nodes = static_cast<int>(number("--nodes", value(), 1, 3));
    } else if (arg == "--months") {
      months = static_cast<int>(number("--months", value(), 1, 1200));
    } else if (arg == "--first") {
      const char* v = value();
      char tail = 0;
      // The trailing %c makes "01-1995x" convert three items instead of two, so it is refused.
      if (std::sscanf(v, "%2d-%4d%c", &month, &year, &tail) != 2 || month < 1 || month > 12 ||
          year < 1980 || year > 2079) {
        fail(std::string("bad month (want MM-YYYY, 1980 to 2079): ") + v);
      }
    } else if (arg == "--megabytes") {
      megabytes = number("--megabytes", value(), 0.000001, 1000);
    } else if (arg == "--calls-per-day") {
      calls_per_day = number("--calls-per-day", value(), 0.01, 1e5);
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      fail("unknown option " + std::string(arg));
    }
  }
  if (pkzip_dir.empty()) fail("--pkzip is needed");
  const char* path = std::getenv("PATH");
  // The PKZIP folder comes first, so its program is found before one of the same name elsewhere in
  // PATH.
  const std::string search = pkzip_dir + ":" + (path != nullptr ? path : "");

  std::string calls;
  // Months are the outer loop because each run works on the log the month before left. Year and
  // month move on only after all nodes are done.
  for (int k = 0; k < months; ++k) {
    const int next_year = month == 12 ? year + 1 : year;
    const int next_month = month == 12 ? 1 : month + 1;
    for (int node = 1; node <= nodes; ++node) {
      gencallers::GeneratorOptions o;
      o.node = node;
      // Gives each node and month its own calls, the same on every run: node 2 with k = 5 has seed
      // 200005. As k stays below 1200, the seeds of two nodes cannot meet.
      o.seed = static_cast<uint64_t>(node) * 100000 + static_cast<uint64_t>(k);
      o.days = days_in(year, month);
      // The month's length is also its last day, so the days covered start on the 1st.
      o.last_day = {year, month, o.days};
      // Without --megabytes this is 0, which leaves the size to calls_per_day.
      o.target_bytes = static_cast<uint64_t>(megabytes * 1e6);
      o.calls_per_day = calls_per_day;
      gencallers::CallGenerator generator(o);
      calls.clear();
      while (generator.next_call(calls)) {
      }
      const std::string log = "CALLER" + std::to_string(node);
      append(log, calls);

      textrt::RuntimeOptions r;
      r.arguments = {log};
      r.module_name = kesti::kModuleName;
      // A fixed time just after the month's last call, whatever the host's date: for December 1995
      // and node 2 it is 1 January 1996, 04:02.
      r.clock = std::make_shared<textrt::FixedClock>(
          textrt::ClockReading{next_year, next_month, 1, 4, node, 0, 0});
      // Replaces PATH for this run alone and passes other names to the real environment. The
      // returned pointer stays valid because search is unchanged until main ends.
      r.environment = [&search](const char* name) -> const char* {
        return std::string_view(name) == "PATH" ? search.c_str() : std::getenv(name);
      };
      r.output = [](std::string_view) {};
      r.terminal = false;
      r.real_pauses = false;
      const int status = kesti::run_kesti(std::move(r));
      // Stops the whole history, since later months would build on a log that was not trimmed.
      if (status != 0) fail(log + ": kesti ended with status " + std::to_string(status));
      std::error_code error;
      // Without a .NEW file the old log stays and next month's calls are added to it. The
      // error_code form of rename does not throw, so a failure is reported through fail.
      if (std::filesystem::exists(log + ".NEW")) {
        std::filesystem::rename(log + ".NEW", log, error);
        if (error) fail("cannot put " + log + ".NEW in place: " + error.message());
      }
    }
    year = next_year;
    month = next_month;
  }
  return 0;
}
