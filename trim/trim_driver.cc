#include "trim/trim_driver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "textrt/plain_lines.h"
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

// Where the scan stops after the date line just judged, if it does.
std::optional<Ending> decision(const TrimRun& run) {
  if (run.save_flag == 1 && run.lines_read > kShortLogLines) return Ending::Trim;
  if (run.save_flag == 1 && run.lines_read < kShortLogLines + 1) return Ending::AlreadyShort;
  if (run.save_flag == 2) return Ending::NothingToDo;
  return std::nullopt;
}

// The last count_days of a plain line: what it started from and what it set.
struct DayCount {
  Text field;  // empty: none yet (a date field has at least 6 characters)
  Single offset_before = 0;
  Single log_days = 0;
  Single today_days = 0;
  Single offset_after = 0;
};

// What the scan shows. Every undecided pass writes the status rows alike, so
// while their numbers stay the same a pass of plain lines leaves them as they
// are; the date fields of plain lines go into row5 and reach the console when
// something can see it.
struct ScanScreen {
  ShownNumber today_days;
  ShownNumber log_days;
  ShownNumber days_back;
  ShownNumber save_flag;
  // The numbers rows 6 to 9 show, once they have been written.
  bool status_written = false;
  std::array<uint32_t, 3> status_bits{};
  // Columns 1 to 8 of row 5 as the date fields of plain lines left them, and
  // how many of them changed since row 5 was last written.
  std::array<char, 8> row5{};
  std::size_t row5_changed = 0;
  DayCount last_count;
};

std::array<uint32_t, 3> status_bits(const TrimRun& run) {
  return {std::bit_cast<uint32_t>(run.today_days), std::bit_cast<uint32_t>(run.log_days),
          std::bit_cast<uint32_t>(run.save_flag)};
}

void write_status_rows(Statements& st, TrimRun& run, ScanScreen& screen) {
  Runtime& rt = st.runtime();
  st.set_cursor(6, 1);
  st.write_text("Current days since 01-01-1990: ", screen.today_days.text_of(run.today_days),
                line_end);
  st.write_text("    Log days since 01-01-1990: ", screen.log_days.text_of(run.log_days), line_end);
  st.step([&] {
    Single back = store(double{run.today_days} - run.log_days);
    rt.write_text("Log now ", screen.days_back.text_of(back), " days back.", line_end);
  });
  st.write_text("Save Flag: ", screen.save_flag.text_of(run.save_flag));
  st.set_cursor(11, 1);
  st.write_text("File Status: R", line_end);
  screen.status_written = true;
  screen.status_bits = status_bits(run);
}

// Writes row 5 as the date fields of plain lines left it; the cursor ends on
// row 6, as after judge_date_line.
void show_row5(Statements& st, ScanScreen& screen) {
  if (screen.row5_changed == 0) return;
  st.set_cursor(5, 1);
  st.write_text(std::string_view(screen.row5.data(), screen.row5_changed), line_end);
  screen.row5_changed = 0;
}

// "File Status: W" as flush_held_lines writes it.
void show_writing(Statements& st) {
  st.set_cursor(11, 1);
  st.write_text("File Status: W", line_end);
}

// The passes of the plain lines at the log's read position, without the
// per-line path: held lines are written from the log's buffer, and the
// console is brought to what the passes leave on it before anything can see
// it (an ending, an error, the next line on the per-line path, a frame).
// Returns the ending a date line decided, if one did.
std::optional<Ending> scan_plain_lines(Statements& st, TrimRun& run, ScanScreen& screen) {
  Runtime& rt = st.runtime();
  std::optional<Ending> ending;
  st.step([&] {
    const std::string_view bytes = rt.unread_bytes(kLogFile);
    std::memcpy(screen.row5.data(), rt.console().row_bytes(5).data(), screen.row5.size());
    std::size_t held_from = 0;  // the held lines of `bytes` begin here
    std::size_t next = 0;       // the line after the one visited
    std::string_view last;
    const std::size_t taken = textrt::visit_plain_lines(bytes, [&](std::string_view line) {
      last = line;
      next += line.size() + 2;
      run.lines_read += 1;
      run.held_count += 1;
      const std::string_view date_field = line.substr(0, 8);
      const bool date_line = is_date_line(date_field);
      if (date_line || run.held_count > kHeldCapacity - 1) {
        try {
          rt.write_file(kArchivePartFile, run.held_bytes,
                        bytes.substr(held_from, next - held_from));
        } catch (const textrt::RuntimeError&) {
          show_row5(st, screen);
          show_writing(st);
          throw;
        }
        run.held_bytes.clear();
        run.held_count = 0;
        held_from = next;
      }
      if (!date_line) {
        if (!screen.status_written) write_status_rows(st, run, screen);
        return true;
      }
      // The day numbers follow from the field and the month offset alone, and
      // a log gives the same date on many lines in a row. A field counted
      // before left save_flag as it was, or the scan would have ended.
      run.date_field.assign(date_field);
      DayCount& counted = screen.last_count;
      if (date_field == counted.field && run.month_offset == counted.offset_before) {
        run.log_days = counted.log_days;
        run.today_days = counted.today_days;
        run.month_offset = counted.offset_after;
      } else {
        counted.field = date_field;
        counted.offset_before = run.month_offset;
        count_days(run);
        counted.log_days = run.log_days;
        counted.today_days = run.today_days;
        counted.offset_after = run.month_offset;
      }
      ending = decision(run);
      const bool status_changed = !screen.status_written || screen.status_bits != status_bits(run);
      if (ending || status_changed) {
        // The pass shows something new: its console statements as the
        // per-line path makes them, from the screen the pass before left.
        show_row5(st, screen);
        show_writing(st);
      }
      std::memcpy(screen.row5.data(), date_field.data(), date_field.size());
      screen.row5_changed = std::max(screen.row5_changed, date_field.size());
      if (ending) {
        show_row5(st, screen);
        return false;
      }
      if (status_changed) {
        show_row5(st, screen);
        write_status_rows(st, run, screen);
      }
      return true;
    });
    run.held_bytes.append(bytes.substr(held_from, taken - held_from));
    rt.skip_bytes(kLogFile, taken);
    if (taken == 0) return;
    run.current_line.assign(last);
    run.date_field.assign(last.substr(0, 8));
    if (!ending) {
      show_row5(st, screen);
      st.set_cursor(12, 1);
      rt.console_current();
    }
  });
  return ending;
}

// Reads the log until a date line decides or the log ends.
Ending scan_log(Statements& st, TrimRun& run) {
  Runtime& rt = st.runtime();
  ScanScreen screen;
  for (;;) {
    if (run.plain_spans) {
      if (const std::optional<Ending> ending = scan_plain_lines(st, run, screen)) return *ending;
    }
    run.lines_read += 1;
    run.held_count += 1;
    st.step([&] {
      Text& held = run.held_lines[whole_number(run.held_count) - 1];
      rt.read_line(kLogFile, held);
      run.current_line = held;
      run.date_field.assign(run.current_line, 0, 8);
      if (run.plain_spans) run.held_bytes.append(held).append("\r\n");
    });
    if (is_date_line(run.date_field)) {
      run.date_line_seen = 1;
      flush_held_lines(rt, run);
      judge_date_line(rt, run);
    }
    if (run.date_line_seen == 0 && run.held_count > kHeldCapacity - 1) flush_held_lines(rt, run);
    if (run.date_line_seen == 1) run.date_line_seen = 0;
    if (const std::optional<Ending> ending = decision(run)) return *ending;
    write_status_rows(st, run, screen);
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
  if (run.plain_spans) {
    st.write_file(kArchivePartFile, run.held_bytes);
    run.held_bytes.clear();
  } else {
    const int held = whole_number(run.held_count);
    for (int i = 1; i <= held; ++i) {
      st.write_file(kArchivePartFile, run.held_lines[i - 1], line_end);
    }
  }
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
