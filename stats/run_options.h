// norvane's command line: the options before the configuration file's name
// that ask for outputs after the run, and the program behind main.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "stats/run_outputs.h"
#include "textrt/runtime.h"

namespace norvane {

struct CommandLine {
  RunOutputs outputs;
  std::vector<std::string> run_arguments;  // what the run takes its command text from
};

// Exit status for a command line that cannot be run.
inline constexpr int kExitBadCommandLine = 2;

// Splits the arguments into options and the run's own. Without an argument
// that begins with "--" every argument is the run's, as always. Otherwise the
// options (--json FILE, --html DIR, --png DIR, --calls FILE, --lists FILE,
// --board NAME, each at most once) come first
// and exactly one configuration name follows. Returns an empty text, or the
// problem: an option without its argument, an unknown option, no or two
// configuration names, an option after the name, --calls and --json naming
// the same file.
std::string parse_command_line(const std::vector<std::string>& arguments, CommandLine& line);

// The program once --help and --version are handled: parses
// `options.arguments`; on bad input writes the problem and the usage line to
// `messages` and returns 2 before any file is read or written; so also for a
// --lists file that cannot be read or holds a bad setting, the problem
// naming the file and the line. Otherwise runs
// the statistics on the run's arguments and writes the requested outputs.
// `call_thread` says where the call reader runs (a test chooses).
int run_command_line(textrt::RuntimeOptions options, std::FILE* messages,
                     CallThread call_thread = CallThread::kAuto);

}  // namespace norvane
