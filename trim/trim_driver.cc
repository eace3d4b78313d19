#include "trim/trim_driver.h"

#include <memory>
#include <string_view>
#include <utility>

#include "trim/log_dating.h"
#include "trim/log_rewrite.h"
#include "trim/shown_number.h"

namespace kesti {

using textrt::FileMode;
using textrt::line_end;
using textrt::Runtime;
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

void on_error(Runtime& rt) {
  rt.write_text("Error: ", store(rt.error_number()), line_end);
  pause(rt);
  rt.end_run(kExitError);
}

// The already-short and nothing-to-do endings; the cursor stands on row 6.
void end_undecided(Runtime& rt, TrimRun& run, std::string_view message) {
  rt.step([&] { rt.write_text(message, line_end); });
  rt.step([&] { pause(rt); });
  rt.step([&] { rt.close_file({kArchivePartFile}); });
  rt.step([&] { rt.delete_files(run.archive_part_name); });
  rt.step([&] { rt.end_run(); });
}

// The numbers of the four status rows; they change only at date lines.
struct StatusNumbers {
  ShownNumber today_days;
  ShownNumber log_days;
  ShownNumber days_back;
  ShownNumber save_flag;
};

void write_status_rows(Runtime& rt, TrimRun& run, StatusNumbers& shown) {
  rt.step([&] { rt.set_cursor(6, 1); });
  rt.step([&] {
    rt.write_text("Current days since 01-01-1990: ", shown.today_days.text_of(run.today_days),
                  line_end);
  });
  rt.step([&] {
    rt.write_text("    Log days since 01-01-1990: ", shown.log_days.text_of(run.log_days),
                  line_end);
  });
  rt.step([&] {
    Single back = store(double{run.today_days} - run.log_days);
    rt.write_text("Log now ", shown.days_back.text_of(back), " days back.", line_end);
  });
  rt.step([&] { rt.write_text("Save Flag: ", shown.save_flag.text_of(run.save_flag)); });
  rt.step([&] { rt.set_cursor(11, 1); });
  rt.step([&] { rt.write_text("File Status: R", line_end); });
}

void scan_log(Runtime& rt, TrimRun& run) {
  StatusNumbers shown;
  for (;;) {
    rt.step([&] {
      run.lines_read = store(run.lines_read + 1.0);
      run.held_count = store(run.held_count + 1.0);
    });
    rt.step([&] {
      Text& held = run.held_lines[whole_number(run.held_count) - 1];
      rt.read_line(kLogFile, held);
      run.current_line = held;
      run.date_field.assign(run.current_line, 0, 8);
    });
    rt.step([&] {
      if (is_date_line(run.date_field)) {
        run.date_line_seen = 1;
        flush_held_lines(rt, run);
        judge_date_line(rt, run);
      }
    });
    rt.step([&] {
      if (run.date_line_seen == 0 && run.held_count > kHeldCapacity - 1) flush_held_lines(rt, run);
    });
    rt.step([&] {
      if (run.date_line_seen == 1) run.date_line_seen = 0;
    });
    rt.step([&] {
      if (run.save_flag == 1 && run.lines_read > kShortLogLines) trim_log(rt, run);
    });
    rt.step([&] {
      if (run.save_flag == 1 && run.lines_read < kShortLogLines + 1) {
        end_undecided(rt, run, kAlreadyShort);
      }
    });
    rt.step([&] {
      if (run.save_flag == 2) end_undecided(rt, run, kNothingToDo);
    });
    write_status_rows(rt, run, shown);
    bool log_ended = false;
    rt.step([&] { log_ended = rt.at_end(kLogFile); });
    if (log_ended) {
      rt.step([&] { rt.close_all_files(); });
      rt.step([&] { rt.delete_files(run.archive_part_name); });
      rt.step([&] { rt.end_run(); });
    }
  }
}

}  // namespace

void pause(Runtime& rt) { rt.pause(kPauseMilliseconds); }

void flush_held_lines(Runtime& rt, TrimRun& run) {
  rt.step([&] { rt.set_cursor(11, 1); });
  rt.step([&] { rt.write_text("File Status: W", line_end); });
  const int held = whole_number(run.held_count);
  for (int i = 1; i <= held; ++i) {
    rt.step([&] { rt.write_file(kArchivePartFile, run.held_lines[i - 1], line_end); });
  }
  rt.step([&] { run.held_count = 0; });
}

void kesti_program(Runtime& rt, TrimRun& run) {
  rt.step([&] { rt.set_error_handler([&rt](int) { on_error(rt); }); });
  rt.step([&] { rt.clear_screen(); });
  rt.step([&] { rt.write_text(kBanner, line_end); });
  rt.step([&] { run.log_name = rt.command_text(); });
  rt.step([&] {
    if (run.log_name.empty()) {
      rt.write_text(kUsage, line_end);
      rt.end_run();
    }
  });
  rt.step([&] { rt.open_file(run.log_name, kLogFile, FileMode::Input); });
  Text hour, minutes, today;
  rt.step([&] { hour = text_left(rt.time_text(), 2); });
  rt.step([&] { minutes = text_mid(rt.time_text(), 4, 2); });
  rt.step([&] { today = rt.today_text(); });
  rt.step([&] {
    run.today_mdy = text_left(today, 2) + "-" + text_mid(today, 4, 2) + "-" + text_right(today, 2);
  });
  rt.step([&] {
    run.archive_part_name =
        text_left(run.today_mdy, 2) + text_mid(run.today_mdy, 4, 3) + hour + "." + minutes;
  });
  rt.step([&] { rt.open_file(run.archive_part_name, kArchivePartFile, FileMode::Output); });
  scan_log(rt, run);
}

int run_kesti(textrt::RuntimeOptions options) {
  Runtime rt(std::move(options));
  auto run = std::make_unique<TrimRun>();
  return rt.run([&] { kesti_program(rt, *run); });
}

}  // namespace kesti
