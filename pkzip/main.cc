/*
 * Hands run_pkzip the arguments after the program name, and returns its status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "pkzip/pkzip_program.h"
#include "textrt/host_path.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return pkzip::run_pkzip(arguments, textrt::process_environment(), stdout, stderr);
}
