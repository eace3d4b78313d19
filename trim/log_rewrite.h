// The trim: the rest of the callers log goes to a new log file beside it, and
// the archive-part file is handed to the archiver.
#pragma once

#include <string_view>
#include <vector>

#include "textrt/runtime.h"
#include "trim/trim_run.h"

namespace kesti {

// The new log's name from the first "." of the log name, also one in a
// directory name: the part before it + ".new"; the whole name + ".NEW" when
// there is no "." or the name begins with one.
Text new_log_name_for(std::string_view log_name);

// The archive's name by the same rule with ".ZIP", followed by one blank.
Text zip_name_for(std::string_view log_name);

// The archiver's arguments: PKZIP, -m, the archive (without the blank of
// zip_name) and the archive-part file. They reach it as they are, through no
// command interpreter.
std::vector<Text> archive_command_for(std::string_view zip_name,
                                      std::string_view archive_part_name);

// Writes copy_lines 1..copy_next-1 to the new log with the progress rows 6
// and 7, and sets copy_next back to 1. With plain_spans the lines are
// copy_bytes followed by `tail`, plain lines still in the log's buffer.
void flush_copy_lines(textrt::Runtime& rt, TrimRun& run, std::string_view tail = {});

// Entered at the trim point: file 1 just after the trim-point line, file 4
// holding every line up to it, current_line the trim-point line. Copies the
// rest of the log, closes every file, runs the archiver and ends the run.
[[noreturn]] void trim_log(textrt::Runtime& rt, TrimRun& run);

}  // namespace kesti
