/*
 * Turns the command line into output requests and the run's own arguments, and starts the run only
 * when both are usable. parse_command_line fills a CommandLine and returns any problem as text;
 * run_command_line prints that text with the usage and returns 2. Its checks go from syntax to the
 * picture library to the lists settings, all before run_norvane is entered.
 */
#include "stats/run_options.h"

#include <algorithm>

#include "outputs/ansilove_library.h"
#include "stats/call_settings.h"
#include "stats/run_driver.h"

namespace norvane {

namespace {

constexpr char kUsage[] =
    "Usage: norvane [--json FILE] [--html DIR] [--png DIR] [--calls FILE] [--lists FILE] "
    "[--history] [--board NAME] CONFIGFILE\n";

bool is_option(const std::string& argument) { return argument.starts_with("--"); }

// The output an option asks for, and what its argument names.
struct OutputOption {
  const char* name;
  std::string RunOutputs::*target;
  const char* argument;
};

// The options that take an argument; --history takes none and is matched before this table is
// searched. A new row is parsed without further code, but kUsage has to be extended by hand.
constexpr OutputOption kOutputOptions[] = {
    {"--json", &RunOutputs::json_file, "a file name"},
    {"--html", &RunOutputs::html_dir, "a folder name"},
    {"--png", &RunOutputs::png_dir, "a folder name"},
    {"--calls", &RunOutputs::calls_file, "a file name"},
    {"--lists", &RunOutputs::lists_file, "a file name"},
    {"--board", &RunOutputs::board_name, "the board's name"},
};

}  // namespace

std::string parse_command_line(const std::vector<std::string>& arguments, CommandLine& line) {
  // Values left from an earlier parse would otherwise be reported as "given twice".
  line = CommandLine{};
  if (std::none_of(arguments.begin(), arguments.end(), is_option)) {
    line.run_arguments = arguments;
    return "";
  }
  std::size_t i = 0;
  for (; i < arguments.size() && is_option(arguments[i]); ++i) {
    const std::string& name = arguments[i];
    if (name == "--history") {
      if (line.outputs.history) return name + " given twice";
      line.outputs.history = true;
      continue;
    }
    const auto* option = std::find_if(std::begin(kOutputOptions), std::end(kOutputOptions),
                                      [&](const OutputOption& o) { return name == o.name; });
    if (option == std::end(kOutputOptions)) {
      if (name == "--help" || name == "--version") return name + " must be the only argument";
      return "unknown option " + name;
    }
    // A following option counts as a missing argument: "--json --html out" gives "--json needs a
    // file name". A name that does begin with "--" can be written as "./--name".
    if (i + 1 == arguments.size() || arguments[i + 1].empty() || is_option(arguments[i + 1])) {
      return name + " needs " + option->argument;
    }
    std::string& target = line.outputs.*option->target;
    // Non-empty means already given; this holds because empty arguments were refused above.
    if (!target.empty()) return name + " given twice";
    // Steps onto the argument, so the loop's own increment lands on the next option.
    target = arguments[++i];
  }
  // A name that is empty or only spaces counts as none.
  if (i == arguments.size() || arguments[i].find_first_not_of(' ') == std::string::npos) {
    return "no configuration file named";
  }
  if (i + 1 < arguments.size()) {
    const std::string& extra = arguments[i + 1];
    if (is_option(extra)) return extra + " after the configuration file's name";
    return "two configuration names: " + arguments[i] + " and " + extra;
  }
  // Compares spelling only: "a.json" and "./a.json" pass here and are caught by place in
  // write_run_outputs, after the run.
  if (!line.outputs.calls_file.empty() && line.outputs.calls_file == line.outputs.json_file) {
    return "--calls and --json name the same file";
  }
  line.run_arguments = {arguments[i]};
  return "";
}

int run_command_line(textrt::RuntimeOptions options, std::FILE* messages, CallThread call_thread) {
  CommandLine line;
  std::string problem = parse_command_line(options.arguments, line);
  if (!problem.empty()) {
    std::fprintf(messages, "norvane: %s\n%s", problem.c_str(), kUsage);
    std::fflush(messages);
    return kExitBadCommandLine;
  }
  // Pictures need libansilove: without it --png is refused before any file
  // is read or written.
  if (!line.outputs.png_dir.empty() && load_ansilove(&problem) == nullptr) {
    std::fprintf(messages, "norvane: --png: %s\n%s", problem.c_str(), kUsage);
    std::fflush(messages);
    return kExitBadCommandLine;
  }
  CallSettings settings;
  if (!line.outputs.lists_file.empty()) {
    const textrt::EnvLookup env =
        options.environment ? options.environment : textrt::process_environment();
    problem = read_call_settings(line.outputs.lists_file, env, settings,
                                 options.host ? *options.host : textrt::Host::posix());
    if (!problem.empty()) {
      std::fprintf(messages, "norvane: --lists %s\n%s", problem.c_str(), kUsage);
      std::fflush(messages);
      return kExitBadCommandLine;
    }
  }
  // The run takes its command text from these, so the options must be gone by now.
  options.arguments = std::move(line.run_arguments);
  line.outputs.call_thread = call_thread;
  return run_norvane(std::move(options), line.outputs, messages,
                     line.outputs.lists_file.empty() ? nullptr : &settings);
}

}  // namespace norvane
