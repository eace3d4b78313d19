#include "trim/trim_driver.h"

#include <memory>
#include <optional>
#include <utility>

#include "trim/bulk_path.h"
#include "trim/log_dating.h"
#include "trim/log_rewrite.h"
#include "trim/runtime_names.h"

namespace kesti {

namespace {

constexpr char kBanner[] = "                    Kesti V1.02";
constexpr char kUsage[] = "KESTI <path+filename>";
constexpr char kAlreadyShort[] = "Current Date minus 1 month is already status of callers log.";
constexpr char kNothingToDo[] = " Callers log less than one month old.  Nothing to Do!";

// Ends a run that has done nothing, with one line on standard error naming
// `name` and why; the log stays open for reading only until the end.
[[noreturn]] void end_untouched(Statements& st, const Text& name, const char* why) {
  Runtime& rt = st.runtime();
  st.step([&] { rt.write_error_line("kesti: " + rt.full_path(name) + ": " + why); });
  rt.end_run(kExitNothingDone);
}

void on_error(Runtime& rt) {
  rt.write_text("Error: ", store(rt.error_number()), line_end);
  pause(rt);
  rt.end_run(kExitError);
}

// Reads the log until a date line decides or the log ends.
Ending scan_log(Statements& st, TrimRun& run) {
  Runtime& rt = st.runtime();
  StatusRows status_rows;
  for (;;) {
    if (const std::optional<Ending> ending = run.bulk->scan_plain_lines(st, run)) return *ending;
    run.lines_read += 1;
    run.held_count += 1;
    st.step([&] {
      run.current_line =
          run.bulk->held_lines().read_line(rt, kLogFile, whole_number(run.held_count));
      run.date_field.assign(run.current_line, 0, 8);
    });
    if (is_date_line(run.date_field)) {
      run.date_line_seen = 1;
      flush_held_lines(rt, run);
      judge_date_line(rt, run);
    }
    if (run.date_line_seen == 0 && run.held_count > kHeldCapacity - 1) flush_held_lines(rt, run);
    if (run.date_line_seen == 1) run.date_line_seen = 0;
    if (const std::optional<Ending> ending = decision(run)) return *ending;
    status_rows.write(st, run);
    bool log_ended = false;
    st.let(log_ended, [&] { return rt.at_end(kLogFile); });
    if (log_ended) return Ending::LogEnded;
  }
}

// Every ending of a run that got as far as the scan. Only the trim keeps the
// archive-part file.
[[noreturn]] void perform_ending(Statements& st, TrimRun& run, Ending ending) {
  Runtime& rt = st.runtime();
  switch (ending) {
    case Ending::Trim:
      trim_log(rt, run);
    case Ending::AlreadyShort:
    case Ending::NothingToDo:
      // The cursor stands on row 6, below the date line just shown on row 5.
      st.write_text(ending == Ending::AlreadyShort ? kAlreadyShort : kNothingToDo, line_end);
      st.pause(kPauseMilliseconds);
      st.close_file({kArchivePartFile});
      st.delete_files(run.archive_part_name);
      break;
    case Ending::LogEnded:
      st.close_all_files();
      st.delete_files(run.archive_part_name);
      break;
  }
  rt.end_run();
}

}  // namespace

void pause(Runtime& rt) { rt.pause(kPauseMilliseconds); }

void flush_held_lines(Runtime& rt, TrimRun& run) {
  Statements st(rt);
  show_writing(st);
  run.bulk->held_lines().write(st, kArchivePartFile, whole_number(run.held_count));
  run.held_count = 0;
}

void show_writing(Statements& st) {
  st.set_cursor(11, 1);
  st.write_text("File Status: W", line_end);
}

void StatusRows::write(Statements& st, const TrimRun& run) {
  Runtime& rt = st.runtime();
  st.set_cursor(6, 1);
  st.write_text("Current days since 01-01-1990: ", today_days_.text_of(run.today_days), line_end);
  st.write_text("    Log days since 01-01-1990: ", log_days_.text_of(run.log_days), line_end);
  st.step([&] {
    Single back = store(double{run.today_days} - run.log_days);
    rt.write_text("Log now ", days_back_.text_of(back), " days back.", line_end);
  });
  st.write_text("Save Flag: ", save_flag_.text_of(run.save_flag));
  st.set_cursor(11, 1);
  st.write_text("File Status: R", line_end);
}

TrimRun::TrimRun() = default;
TrimRun::~TrimRun() = default;

void kesti_program(Runtime& rt, TrimRun& run) {
  Statements st(rt);
  rt.set_error_handler([&rt](int) { on_error(rt); });
  run.bulk = make_bulk_path(rt, run.use_bulk_path);
  st.clear_screen();
  st.write_text(kBanner, line_end);
  run.log_name = rt.command_text();
  if (run.log_name.empty()) {
    st.write_text(kUsage, line_end);
    rt.end_run();
  }
  st.open_file(run.log_name, kLogFile, FileMode::Input);
  // One kesti per log: the lock stays until the archiver has ended.
  if (!rt.hold_lock(kLogFile)) {
    end_untouched(st, run.log_name, "another kesti is cutting this log; nothing done");
  }
  // The clock's texts have a fixed form, so cutting and joining them cannot
  // fail.
  const Text hour = text_left(rt.time_text(), 2);
  const Text minutes = text_mid(rt.time_text(), 4, 2);
  const Text today = rt.today_text();
  run.today_mdy = textrt::short_date(today);
  run.archive_part_name =
      text_left(run.today_mdy, 2) + text_mid(run.today_mdy, 4, 3) + hour + "." + minutes;
  // Made new, never emptied: the name may be another kesti's of this minute.
  bool made = true;
  st.let(made, [&] { return rt.open_new_file(run.archive_part_name, kArchivePartFile); });
  if (!made) {
    end_untouched(st, run.archive_part_name,
                  "the archive-part file exists already (another kesti in this folder this "
                  "minute, a file left by an earlier run, or a link); nothing done");
  }
  perform_ending(st, run, scan_log(st, run));
}

int run_kesti(textrt::RuntimeOptions options) {
  Runtime rt(std::move(options));
  auto run = std::make_unique<TrimRun>();
  return rt.run([&] { kesti_program(rt, *run); });
}

}  // namespace kesti
