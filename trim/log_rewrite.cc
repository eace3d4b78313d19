/*
 * Carries out the cut once the scan has found its line: the remaining log lines are read into the
 * copy store, written to the new log in batches, and the archive-part file then goes to the
 * archiver. The loop and flush_copy_lines share copy_next, the 1-based number of the next line to
 * keep. All files are closed before the archiver starts, and its result picks the exit status.
 */
#include "trim/log_rewrite.h"

#include <string.h>

#include <string>

#include "trim/bulk_path.h"
#include "trim/runtime_names.h"

namespace kesti {

using textrt::text_find;
using textrt::text_join;

namespace {

const std::string kBlank36(36, ' ');
constexpr char kReading[] = "          Reading: ";
constexpr char kWriting[] = "          Writing                             ";

// The name before the first ".", or the whole name with `extension` when
// there is none or it stands first.
Text name_with(std::string_view log_name, std::string_view dot_extension,
               std::string_view whole_extension) {
  int16_t dot = text_find(log_name, ".");
  // Positions count from 1: in "CALLER1.LOG" the dot is at 8, so 7 characters stay. A dot in a
  // directory name counts too: "logs.old/CALLER" gives "logs.new".
  if (dot >= 2) return text_join(text_left(log_name, dot - 1), dot_extension);
  return text_join(log_name, whole_extension);
}

// A relative name as an argument that cannot read as an option.
Text argument_for(std::string_view name) {
  return name.starts_with("-") ? text_join("./", name) : Text(name);
}

}  // namespace

Text new_log_name_for(std::string_view log_name) { return name_with(log_name, ".new", ".NEW"); }

Text zip_name_for(std::string_view log_name) { return name_with(log_name, ".ZIP ", ".ZIP "); }

std::vector<Text> archive_command_for(std::string_view zip_name,
                                      std::string_view archive_part_name) {
  // Drops the single blank zip_name_for puts at the end; the name must not be empty, or the length
  // would wrap.
  std::string_view archive = zip_name.substr(0, zip_name.size() - 1);
  return {"PKZIP", "-m", argument_for(archive), argument_for(archive_part_name)};
}

std::string not_archived_line(std::string_view archiver, const textrt::CommandEnd& end,
                              std::string_view part_path) {
  std::string line = "kesti: ";
  line += archiver;
  if (end.exited) {
    line += " ended with exit status " + std::to_string(end.exit_status);
  } else if (end.signal != 0) {
    // strsignal adds the readable name of the signal to its number.
    line +=
        " was ended by signal " + std::to_string(end.signal) + " (" + strsignal(end.signal) + ")";
  } else {
    line += " ended in a way that could not be learned";
  }
  line += "; the cut part in ";
  line += part_path;
  line += " is not confirmed archived";
  return line;
}

void flush_copy_lines(Runtime& rt, TrimRun& run) {
  Statements st(rt);
  st.set_cursor(6, 1);
  st.step([&] { rt.write_text(kReading, store(run.bulk->new_log_length(rt))); });
  st.set_cursor(7, 1);
  st.write_text(kWriting);
  // copy_next is one past the last kept line, so a full batch has 255 here and writes 254.
  run.bulk->copy_lines().write(st, kNewLogFile, whole_number(run.copy_next) - 1);
  run.copy_next = 1;
  // The 36 blanks cover the 17 columns up to the end of "Writing", so the word shows only while
  // the write is under way.
  st.set_cursor(7, 1);
  st.write_text(kBlank36);
}

void trim_log(Runtime& rt, TrimRun& run) {
  Statements st(rt);
  st.set_cursor(6, 1);
  // Clears rows 6 to 10, where the scan left its status rows.
  for (int i = 0; i < 5; ++i) st.write_text(kBlank36, line_end);
  st.set_cursor(4, 1);
  st.write_text(run.archive_part_name, " closed.", line_end);
  st.set_cursor(5, 1);
  st.step([&] { rt.write_text("Input file length: ", store(rt.file_length(kLogFile)), line_end); });
  st.let(run.new_log_name, [&] { return new_log_name_for(run.log_name); });
  st.let(run.zip_name, [&] { return zip_name_for(run.log_name); });
  st.open_file(run.new_log_name, kNewLogFile, FileMode::Output);
  st.write_file(kNewLogFile, run.current_line, line_end);
  run.copy_next = 1;
  run.bulk->start_copy();
  for (;;) {
    run.bulk->copy_plain_lines(st, run);
    st.step([&] { run.bulk->copy_lines().read_line(rt, kLogFile, whole_number(run.copy_next)); });
    run.copy_next += 1;
    // After the 254th line copy_next is 255, and the batch is written before the store would need
    // another place.
    if (run.copy_next == kCopyCapacity + 1) flush_copy_lines(rt, run);
    bool log_ended = false;
    st.let(log_ended, [&] { return rt.at_end(kLogFile); });
    if (log_ended) break;
  }
  // Writes the last, partly filled batch. When the per-line copy ends exactly on a full batch, as
  // after 508 lines, the count here is 0.
  flush_copy_lines(rt, run);
  run.archive_command = archive_command_for(run.zip_name, run.archive_part_name);
  run.bulk->end_copy(st);
  // The archiver must find the archive-part file complete, and -m removes it once it is archived,
  // so no file may still be open for writing.
  st.close_all_files();
  textrt::CommandEnd archiver;
  st.run_command(run.archive_command, archiver);
  // Anything but an exit with status 0 leaves the cut part unconfirmed.
  if (!archiver.succeeded()) {
    st.step([&] {
      rt.write_error_line(
          not_archived_line(run.archive_command[0], archiver, rt.full_path(run.archive_part_name)));
    });
    // end_run does not return, so the plain ending below is reached only after status 0.
    rt.end_run(kExitNotArchived);
  }
  rt.end_run();
}

}  // namespace kesti
