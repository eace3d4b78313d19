/*
 * Answers help and version requests with status 0 before any run time exists; otherwise passes the
 * arguments to run_kesti and returns its exit status.
 */
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "textrt/program_info.h"
#include "textrt/runtime.h"
#include "trim/help_text.h"
#include "trim/trim_driver.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (textrt::handle_info_arguments(args, kesti::kProgramInfo, stdout)) return 0;
  textrt::RuntimeOptions options;
  options.arguments = std::move(args);
  options.module_name = kesti::kModuleName;
  options.numbered_statements = false;
  return kesti::run_kesti(std::move(options));
}
