// One statistics run from the command line to the last bulletin: the
// configuration file, the door list, DOORS.ERR and the error trap.
#pragma once

#include <cstdio>

#include "stats/call_settings.h"
#include "stats/run_outputs.h"
#include "stats/run_state.h"

namespace norvane {

// Builds the run time and the run's records, runs `run_statistics` and
// returns the exit status: 0 after a normal end or the usage text, 1 after
// the abort at the 40th failure, 2 after a fatal error report. Then writes the
// requested `outputs`, which can turn a 0 into 4 (write_run_outputs).
// With `outputs.calls_file` or lists in `settings`, the scan also reads the
// logs call by call (stats/call_lists.h).
int run_norvane(textrt::RuntimeOptions options, const RunOutputs& outputs = {},
                std::FILE* messages = stderr, const CallSettings* settings = nullptr);

// The whole run; every way out of it ends the run through `end_run`, or
// through the fatal error report for a failure inside the trap.
void run_statistics(StatsRun& run);

// Reads the fourteen lines of the configuration file at `path` (file 1);
// lines after the fourteenth are never read. Line 1 is read as a number.
RunConfig read_run_config(textrt::Runtime& rt, const Text& path);

// Fills the door table from `door_list_path`: the text before the first comma
// of each line. A line without a comma fails (5). At most 26 lines are read.
void load_door_list(StatsRun& run);

// Creates DOORS.ERR (file 6) in the current directory and writes its head:
// the loaded door names, then the separator line.
void open_error_file(StatsRun& run);

// The error trap: shows the count, logs the failure with `log_line` to
// DOORS.ERR and lets the run go on; the 40th failure since the count was last
// reset ends the run. Before DOORS.ERR exists a failure cannot be logged and
// ends the run with the fatal error report of that failure.
void report_error(StatsRun& run, int error);

}  // namespace norvane
