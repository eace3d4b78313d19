// The trim: the rest of the callers log goes to a new log file beside it, and
// the archive-part file is handed to the archiver.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "textrt/runtime.h"
#include "trim/trim_run.h"

namespace kesti {

// The exit status of a trim whose archiver did not end with status 0: the new
// log is complete, the cut part is not confirmed archived.
inline constexpr int kExitNotArchived = 3;

// The new log's name from the first "." of the log name, also one in a
// directory name: the part before it + ".new"; the whole name + ".NEW" when
// there is no "." or the name begins with one.
Text new_log_name_for(std::string_view log_name);

// The archive's name by the same rule with ".ZIP", followed by one blank.
Text zip_name_for(std::string_view log_name);

// The archiver's arguments: PKZIP, -m, the archive (without the blank of
// zip_name) and the archive-part file. They reach it as they are, through no
// command interpreter; a name that begins with "-" gets "./" in front, so that
// none reads as an option.
std::vector<Text> archive_command_for(std::string_view zip_name,
                                      std::string_view archive_part_name);

// The line for standard error after an archiver that failed: its name, how
// it ended, and the full path of the archive-part file holding the cut part.
std::string not_archived_line(std::string_view archiver, const textrt::CommandEnd& end,
                              std::string_view part_path);

// Writes the copy lines 1..copy_next-1 to the new log with the progress rows
// 6 and 7, and sets copy_next back to 1.
void flush_copy_lines(textrt::Runtime& rt, TrimRun& run);

// Entered at the trim point: file 1 just after the trim-point line, file 4
// holding every line up to it, current_line the trim-point line. Copies the
// rest of the log, closes every file, runs the archiver and ends the run.
[[noreturn]] void trim_log(textrt::Runtime& rt, TrimRun& run);

}  // namespace kesti
