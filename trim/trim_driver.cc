#include "trim/trim_driver.h"

#include <memory>
#include <string_view>
#include <utility>

#include "textrt/statements.h"
#include "trim/log_dating.h"
#include "trim/log_rewrite.h"
#include "trim/shown_number.h"

namespace kesti {

using textrt::FileMode;
using textrt::line_end;
using textrt::Runtime;
using textrt::Statements;
using textrt::store;
using textrt::text_left;
using textrt::text_mid;
using textrt::text_right;
using textrt::whole_number;

namespace {

constexpr char kBanner[] = "                    Kesti V1.02";
constexpr char kUsage[] = "KESTI <path+filename>";
constexpr char kAlreadyShort[] = "Current Date minus 1 month is already status of callers log.";
constexpr char kNothingToDo[] = " Callers log less than one month old.  Nothing to Do!";

// Where the scan of the log stopped.
enum class Ending {
  Trim,          // the first month line, at line 21 or later
  AlreadyShort,  // the first month line, within the first 20 lines
  NothingToDo,   // a newer date line before any month line
  LogEnded,      // the end of the log, undecided
};

void on_error(Runtime& rt) {
  rt.write_text("Error: ", store(rt.error_number()), line_end);
  pause(rt);
  rt.end_run(kExitError);
}

// The numbers of the four status rows; they change only at date lines.
struct StatusNumbers {
  ShownNumber today_days;
  ShownNumber log_days;
  ShownNumber days_back;
  ShownNumber save_flag;
};

void write_status_rows(Statements& st, TrimRun& run, StatusNumbers& shown) {
  Runtime& rt = st.runtime();
  st.set_cursor(6, 1);
  st.write_text("Current days since 01-01-1990: ", shown.today_days.text_of(run.today_days),
                line_end);
  st.write_text("    Log days since 01-01-1990: ", shown.log_days.text_of(run.log_days), line_end);
  st.step([&] {
    Single back = store(double{run.today_days} - run.log_days);
    rt.write_text("Log now ", shown.days_back.text_of(back), " days back.", line_end);
  });
  st.write_text("Save Flag: ", shown.save_flag.text_of(run.save_flag));
  st.set_cursor(11, 1);
  st.write_text("File Status: R", line_end);
}

// Reads the log line by line until a date line decides or the log ends.
Ending scan_log(Statements& st, TrimRun& run) {
  Runtime& rt = st.runtime();
  StatusNumbers shown;
  for (;;) {
    run.lines_read += 1;
    run.held_count += 1;
    st.step([&] {
      Text& held = run.held_lines[whole_number(run.held_count) - 1];
      rt.read_line(kLogFile, held);
      run.current_line = held;
      run.date_field.assign(run.current_line, 0, 8);
    });
    if (is_date_line(run.date_field)) {
      run.date_line_seen = 1;
      flush_held_lines(rt, run);
      judge_date_line(rt, run);
    }
    if (run.date_line_seen == 0 && run.held_count > kHeldCapacity - 1) flush_held_lines(rt, run);
    if (run.date_line_seen == 1) run.date_line_seen = 0;
    if (run.save_flag == 1 && run.lines_read > kShortLogLines) return Ending::Trim;
    if (run.save_flag == 1 && run.lines_read < kShortLogLines + 1) return Ending::AlreadyShort;
    if (run.save_flag == 2) return Ending::NothingToDo;
    write_status_rows(st, run, shown);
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
  st.set_cursor(11, 1);
  st.write_text("File Status: W", line_end);
  const int held = whole_number(run.held_count);
  for (int i = 1; i <= held; ++i) st.write_file(kArchivePartFile, run.held_lines[i - 1], line_end);
  run.held_count = 0;
}

void kesti_program(Runtime& rt, TrimRun& run) {
  Statements st(rt);
  rt.set_error_handler([&rt](int) { on_error(rt); });
  st.clear_screen();
  st.write_text(kBanner, line_end);
  run.log_name = rt.command_text();
  if (run.log_name.empty()) {
    st.write_text(kUsage, line_end);
    rt.end_run();
  }
  st.open_file(run.log_name, kLogFile, FileMode::Input);
  // The clock's texts have a fixed form, so cutting and joining them cannot
  // fail.
  const Text hour = text_left(rt.time_text(), 2);
  const Text minutes = text_mid(rt.time_text(), 4, 2);
  const Text today = rt.today_text();
  run.today_mdy = text_left(today, 2) + "-" + text_mid(today, 4, 2) + "-" + text_right(today, 2);
  run.archive_part_name =
      text_left(run.today_mdy, 2) + text_mid(run.today_mdy, 4, 3) + hour + "." + minutes;
  st.open_file(run.archive_part_name, kArchivePartFile, FileMode::Output);
  perform_ending(st, run, scan_log(st, run));
}

int run_kesti(textrt::RuntimeOptions options) {
  Runtime rt(std::move(options));
  auto run = std::make_unique<TrimRun>();
  return rt.run([&] { kesti_program(rt, *run); });
}

}  // namespace kesti
