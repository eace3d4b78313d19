#include "trim/log_rewrite.h"

#include <string.h>

#include <algorithm>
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

// A relative name as an argument that cannot read as an option.
Text argument_for(std::string_view name) {
  return name.starts_with("-") ? text_join("./", name) : Text(name);
}

}  // namespace

Text new_log_name_for(std::string_view log_name) { return name_with(log_name, ".new", ".NEW"); }

Text zip_name_for(std::string_view log_name) { return name_with(log_name, ".ZIP ", ".ZIP "); }

std::vector<Text> archive_command_for(std::string_view zip_name,
                                      std::string_view archive_part_name) {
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

namespace {

// A batch larger than this is written as the per-line path writes it, after a
// write-out: on that path the buffer can fill within the batch itself.
constexpr std::size_t kLargestDeferredBatch = 32 * 1024;

// A write-out of the new log failed: raised at the first deferred batch whose
// length lies beyond what reached the file, with rows 6 and 7 as they were
// before it and the cursor on row 6; kept for the next write-out when there
// is none.
void fail_at_batch(Runtime& rt, DeferredWriteOut& deferred, int number) {
  const int64_t written = rt.output_progress(kNewLogFile).written;
  for (const DeferredBatch& batch : deferred.batches) {
    if (batch.length <= written) continue;
    const std::string_view rows(batch.rows6_7.data(), batch.rows6_7.size());
    rt.set_cursor(6, 1);
    rt.write_text(rows.substr(0, textrt::kColumns));
    rt.set_cursor(7, 1);
    rt.write_text(rows.substr(textrt::kColumns));
    rt.set_cursor(6, 1);
    textrt::raise_error(number);
  }
  deferred.failure = number;
}

// Writes out the new log now; a failure goes to its batch.
void write_out(Runtime& rt, DeferredWriteOut& deferred) {
  try {
    rt.file_length(kNewLogFile);
  } catch (const textrt::RuntimeError& e) {
    fail_at_batch(rt, deferred, e.number);
    textrt::raise_error(e.number);  // beyond every batch: this write-out's own
  }
  deferred.batches.clear();
  rt.console_current();
}

// The length "Reading:" shows for the batch about to be written: the file's
// length once its buffer is written out, without writing it out, unless the
// batch is large.
int32_t deferred_length(Runtime& rt, TrimRun& run, std::string_view tail) {
  DeferredWriteOut& deferred = run.deferred;
  if (deferred.failure != 0) textrt::raise_error(deferred.failure);
  if (run.copy_bytes.size() + tail.size() > kLargestDeferredBatch) {
    write_out(rt, deferred);
    return rt.file_length(kNewLogFile);
  }
  const textrt::OutputProgress progress = rt.output_progress(kNewLogFile);
  DeferredBatch batch;
  batch.length = static_cast<int32_t>(progress.written + progress.pending);
  for (int r = 6; r <= 7; ++r) {
    const std::string_view row = rt.console().row_bytes(r);
    std::copy(row.begin(), row.end(), batch.rows6_7.begin() + (r - 6) * textrt::kColumns);
  }
  deferred.batches.push_back(batch);
  return batch.length;
}

// Appends the batch to the new log's buffer; a write-out of the full buffer
// settles every batch kept, or fails at one.
void write_batch(Runtime& rt, TrimRun& run, std::string_view tail) {
  DeferredWriteOut& deferred = run.deferred;
  const int64_t written = rt.output_progress(kNewLogFile).written;
  try {
    rt.write_file(kNewLogFile, run.copy_bytes, tail);
  } catch (const textrt::RuntimeError& e) {
    if (deferred.batches.empty()) throw;  // a large batch, written as the per-line path does
    fail_at_batch(rt, deferred, e.number);
    return;
  }
  if (rt.output_progress(kNewLogFile).written != written) {
    deferred.batches.clear();
    rt.console_current();
  }
}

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
  if (run.plain_spans) {
    st.step([&] { rt.write_text(kReading, store(deferred_length(rt, run, tail))); });
  } else {
    st.step([&] { rt.write_text(kReading, store(rt.file_length(kNewLogFile))); });
  }
  st.set_cursor(7, 1);
  st.write_text(kWriting);
  if (run.plain_spans) {
    st.step([&] { write_batch(rt, run, tail); });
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
  // Until the new log is written out, the screen may show batches that a
  // failing write-out takes back: a presenter looks only after write-outs.
  if (run.plain_spans) rt.hold_presenter(true);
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
  if (run.plain_spans) {
    st.step([&] {
      if (run.deferred.failure != 0) textrt::raise_error(run.deferred.failure);
      write_out(rt, run.deferred);
    });
    rt.hold_presenter(false);
  }
  st.close_all_files();
  textrt::CommandEnd archiver;
  st.run_command(run.archive_command, archiver);
  // Anything but an exit with status 0 leaves the cut part unconfirmed.
  if (!archiver.succeeded()) {
    st.step([&] {
      rt.write_error_line(
          not_archived_line(run.archive_command[0], archiver, rt.full_path(run.archive_part_name)));
    });
    rt.end_run(kExitNotArchived);
  }
  rt.end_run();
}

}  // namespace kesti
