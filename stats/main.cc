/*
 * Offers the arguments to the information handler first; if it takes them the program ends with 0,
 * otherwise they become the run's options.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "stats/help_text.h"
#include "stats/run_options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (textrt::handle_info_arguments(args, norvane::kProgramInfo, stdout)) return 0;
  textrt::RuntimeOptions options;
  options.arguments = args;
  options.module_name = "NORVANE ";
  options.numbered_statements = true;
  return norvane::run_command_line(std::move(options), stderr);
}
