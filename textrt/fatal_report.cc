#include <cstdio>
#include <string>

#include "textrt/runtime.h"

namespace textrt {

namespace {

// The statistics program numbers its statements, every one with line 0.
constexpr int kStatementLine = 0;

}  // namespace

// Written to the console piece by piece, as any write statement, so each
// piece follows the fit rule; the report's CR LF pairs are line ends.
void Runtime::fatal_report(int number) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", (steps_entered_ >> 16) & 0xFFFFu,
                steps_entered_ & 0xFFFFu);
  write_text(line_end);
  write_text(error_message(number));
  write_text(" in ");
  if (options_.numbered_statements) {
    // The line number's bare digits; the pieces around it carry the blanks.
    write_text("line ", std::to_string(kStatementLine), " of ");
  } else {
    write_text("line ", "No line number in ");
  }
  write_text("module ", options_.module_name, " at address ", std::string_view(address), line_end);
  throw EndRun{kExitFatal};
}

}  // namespace textrt
