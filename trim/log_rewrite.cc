#include "trim/log_rewrite.h"

#include <string>

#include "textrt/plain_lines.h"
#include "textrt/statements.h"

namespace kesti {

using textrt::FileMode;
using textrt::line_end;
using textrt::Runtime;
using textrt::Statements;
using textrt::store;
using textrt::text_find;
using textrt::text_join;
using textrt::text_left;
using textrt::whole_number;

namespace {

const std::string kBlank36(36, ' ');
constexpr char kReading[] = "          Reading: ";
constexpr char kWriting[] = "          Writing                             ";

// The name before the first ".", or the whole name with `extension` when
// there is none or it stands first.
Text name_with(std::string_view log_name, std::string_view dot_extension,
               std::string_view whole_extension) {
  int16_t dot = text_find(log_name, ".");
  if (dot >= 2) return text_join(text_left(log_name, dot - 1), dot_extension);
  return text_join(log_name, whole_extension);
}

}  // namespace

Text new_log_name_for(std::string_view log_name) { return name_with(log_name, ".new", ".NEW"); }

Text zip_name_for(std::string_view log_name) { return name_with(log_name, ".ZIP ", ".ZIP "); }

std::vector<Text> archive_command_for(std::string_view zip_name,
                                      std::string_view archive_part_name) {
  std::string_view archive = zip_name.substr(0, zip_name.size() - 1);
  return {"PKZIP", "-m", Text(archive), Text(archive_part_name)};
}

namespace {

// Plain lines straight from the log's buffer, up to the end of the batch or
// the next line that is not plain, batch after batch.
void copy_plain_lines(Statements& st, TrimRun& run) {
  Runtime& rt = st.runtime();
  st.step([&] {
    for (;;) {
      const std::string_view bytes = rt.unread_bytes(kLogFile);
      const int room = kCopyCapacity + 1 - whole_number(run.copy_next);
      const textrt::PlainTake take =
          textrt::take_plain_lines(bytes, static_cast<std::size_t>(room));
      const std::size_t taken = take.bytes;
      if (taken == 0) return;
      rt.skip_bytes(kLogFile, taken);
      run.copy_next += static_cast<Single>(take.lines);
      if (run.copy_next == kCopyCapacity + 1) {
        flush_copy_lines(rt, run, bytes.substr(0, taken));
      } else {
        run.copy_bytes.append(bytes.substr(0, taken));
      }
    }
  });
}

}  // namespace

void flush_copy_lines(Runtime& rt, TrimRun& run, std::string_view tail) {
  Statements st(rt);
  st.set_cursor(6, 1);
  st.step([&] { rt.write_text(kReading, store(rt.file_length(kNewLogFile))); });
  st.set_cursor(7, 1);
  st.write_text(kWriting);
  if (run.plain_spans) {
    st.write_file(kNewLogFile, run.copy_bytes, tail);
    run.copy_bytes.clear();
  } else {
    const int next = whole_number(run.copy_next);
    for (int i = 1; i < next; ++i) st.write_file(kNewLogFile, run.copy_lines[i - 1], line_end);
  }
  run.copy_next = 1;
  st.set_cursor(7, 1);
  st.write_text(kBlank36);
}

void trim_log(Runtime& rt, TrimRun& run) {
  Statements st(rt);
  st.set_cursor(6, 1);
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
  for (;;) {
    if (run.plain_spans) copy_plain_lines(st, run);
    st.step([&] {
      Text& line = run.copy_lines[whole_number(run.copy_next) - 1];
      rt.read_line(kLogFile, line);
      if (run.plain_spans) run.copy_bytes.append(line).append("\r\n");
    });
    run.copy_next += 1;
    if (run.copy_next == kCopyCapacity + 1) flush_copy_lines(rt, run);
    bool log_ended = false;
    st.let(log_ended, [&] { return rt.at_end(kLogFile); });
    if (log_ended) break;
  }
  flush_copy_lines(rt, run);
  run.archive_command = archive_command_for(run.zip_name, run.archive_part_name);
  st.close_all_files();
  st.run_command(run.archive_command);
  rt.end_run();
}

}  // namespace kesti
