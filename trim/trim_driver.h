// The trimming run: start, the scan of the callers log, the endings other
// than the trim, and the error trap.
#pragma once

#include "textrt/runtime.h"
#include "textrt/statements.h"
#include "trim/shown_number.h"
#include "trim/trim_run.h"

namespace kesti {

inline constexpr char kModuleName[] = "KESTI   ";
inline constexpr int kExitError = 1;  // the run stopped on a run-time error
// Nothing done: another kesti holds the log, or the archive-part file's name
// is taken; the one line on standard error names the file.
inline constexpr int kExitNothingDone = 4;

// The program body: reads the log named on the command line until a date
// line decides, and trims it or ends. Never returns; every ending ends the run.
void kesti_program(textrt::Runtime& rt, TrimRun& run);

// Writes the held lines 1..held_count to the archive-part file and empties
// the store, with "File Status: W" on row 11.
void flush_held_lines(textrt::Runtime& rt, TrimRun& run);

// "File Status: W" on row 11, as flush_held_lines writes it first.
void show_writing(textrt::Statements& st);

// The status rows 6 to 9 and "File Status: R" on row 11, as every undecided
// pass of the scan writes them; the cursor ends on row 12.
class StatusRows {
 public:
  void write(textrt::Statements& st, const TrimRun& run);

 private:
  ShownNumber today_days_;
  ShownNumber log_days_;
  ShownNumber days_back_;
  ShownNumber save_flag_;
};

// The short wait before an ending and after an error message.
void pause(textrt::Runtime& rt);

// Runs the program under a run time built from `options`; returns the exit
// status: 1 after an error, 3 when the archiver failed, 4 when nothing was
// done (kExitNothingDone), 0 otherwise.
int run_kesti(textrt::RuntimeOptions options);

}  // namespace kesti
