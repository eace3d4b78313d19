/*
 * Passes the arguments after the program name to run_pkzip, whose result becomes the exit status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "textrt/host_path.h"
#include "tools/pkzip/pkzip_program.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return pkzip::run_pkzip(arguments, textrt::process_environment(), stdout, stderr);
}
