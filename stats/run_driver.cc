/*
 * Runs the whole job: run_norvane builds the state, runs run_statistics under the runtime, then
 * writes the optional outputs and the history state. run_statistics reads the configuration and
 * the doors, opens the error file, scans the logs and writes the bulletins in two passes, plain
 * and then ANSI. The steps share their data through StatsRun, which holds plain pointers to the
 * history and calls that run_norvane owns. Failures inside the run go to report_error, which logs
 * them and lets the run go on until a limit.
 */
#include "stats/run_driver.h"

#include <optional>

#include "outputs/output_files.h"
#include "stats/bulletin_kinds.h"
#include "stats/bulletin_writer.h"
#include "stats/call_lists.h"
#include "stats/history.h"
#include "stats/log_scan.h"
#include "stats/status_screen.h"
#include "textrt/statements.h"

namespace norvane {

using textrt::FileMode;
using textrt::line_end;

namespace {

constexpr std::string_view kErrorFileName = "DOORS.ERR";
constexpr std::string_view kSeparator = "*********************** ERRORS BELOW ****************";

// One pass over the bulletins in the style now set, in the order of their
// kinds: 1 to 3, 4 when transfer rates were seen, then the call bulletins
// asked for. `style` 0 takes the plain names, 1 the ANSI.
void write_bulletins(StatsRun& run, int style) {
  run.bulletin.copy = style;
  for (const BulletinKindRow& row : kBulletinKinds) {
    if (row.wanted(run)) write_bulletin(run, row.kind, row.path(run, style));
  }
}

}  // namespace

int run_norvane(textrt::RuntimeOptions options, const RunOutputs& outputs, std::FILE* messages,
                const CallSettings* settings) {
  textrt::Runtime rt(std::move(options));
  StatsRun run(rt);
  const bool history_on = outputs.history || (settings != nullptr && settings->history.on);
  std::optional<History> history;
  if (history_on) {
    history.emplace();
    if (settings != nullptr && !settings->history.state.empty()) {
      // Checked as a DOS name with the other settings.
      history->state_path = textrt::resolve_path(settings->history.state, rt.environment());
    }
    // The history and the calls live in optionals of this function and are linked to each other
    // below, so neither may be emplaced again once its address is taken.
    run.history = &*history;
    if (settings != nullptr) history->excluded = settings->excluded;
    if (settings != nullptr && !settings->history.plain.empty()) {
      run.history_files = &settings->history;
    }
  }
  std::optional<CallRun> calls;
  // The history needs the calls too, even when no calls file or list was asked for.
  if (!outputs.calls_file.empty() || (settings != nullptr && settings->any_list()) || history_on) {
    calls.emplace(outputs.calls_file, rt.file_maker(), settings,
                  day_number(textrt::short_date(rt.today_text())));
    calls->thread = outputs.call_thread;
    if (history) {
      calls->history = &history->live;
      if (calls->lists && settings->any_all_time_list()) history->lists = &*calls->lists;
      // Calls read for the history alone: a night need not read again
      // the lines of the live logs it counted before.
      if (!history->state_path.empty() && calls->lines_path.empty() && !calls->lists) {
        watch_live_logs(*history, *calls);
      }
    }
    run.calls = &*calls;
  }
  const int status = rt.run([&] { run_statistics(run); });
  int result = write_run_outputs(run, status, outputs, messages);
  // Only a normal end saves the state; after any other status the earlier file stays as it was.
  if (history && !history->state_path.empty() && status == textrt::kExitNormal) {
    // A night without a new archive part leaves the state as it was.
    const std::string error =
        history_state_unchanged(*history)
            ? ""
            : write_file_in_place(history->state_path, history_state_left_text(*history),
                                  rt.file_maker());
    if (!error.empty()) {
      std::fprintf(messages, "norvane: history state: %s\n", error.c_str());
      // An earlier failure keeps its own status; only a normal result turns into the output
      // failure.
      if (result == textrt::kExitNormal) result = kExitOutputFailed;
    }
  }
  return result;
}

void run_statistics(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  textrt::Statements st(rt);
  const Text command = rt.command_text();
  if (command.empty()) {
    show_usage(rt);
    rt.end_run();
  }
  // Set before the first file is opened, so that a failure to read the configuration already
  // reaches report_error.
  rt.set_error_handler([&run](int error) { report_error(run, error); });
  st.clear_screen();
  set_plain_style(run);
  run.config = read_run_config(rt, command);
  load_door_list(run);
  open_error_file(run);
  draw_status_screen(run);
  if (run.history != nullptr) read_history_archives(run);
  scan_node_logs(run);
  if (run.history != nullptr) finish_history(run);
  // Relies on the plain style set at the start; set_ansi_style replaces it, so the two passes
  // cannot change places.
  write_bulletins(run, 0);
  set_ansi_style(run);
  write_bulletins(run, 1);
  st.set_cursor(24, 1);
  rt.end_run();
}

RunConfig read_run_config(textrt::Runtime& rt, const Text& path) {
  textrt::Statements st(rt);
  RunConfig config;
  Text scale_line;
  st.open_file(path, kInputFile, FileMode::Input);
  st.read_line(kInputFile, scale_line);
  st.let(config.graph_scale, [&] { return textrt::parse_number(scale_line); });
  Text* const text_lines[] = {
      &config.node_log[0],         &config.node_log[1],         &config.node_log[2],
      &config.door_list_path,      &config.excluded_door,       &config.bulletin_path[0][0],
      &config.bulletin_path[0][1], &config.bulletin_path[1][0], &config.bulletin_path[1][1],
      &config.bulletin_path[2][0], &config.bulletin_path[2][1], &config.bulletin_path[3][0],
      &config.bulletin_path[3][1],
  };
  for (Text* line : text_lines) st.read_line(kInputFile, *line);
  st.close_file({kInputFile});
  return config;
}

void load_door_list(StatsRun& run) {
  textrt::Statements st(run.rt);
  DoorTable& doors = run.doors;
  st.open_file(run.config.door_list_path, kInputFile, FileMode::Input);
  // A line is read before the end is tested, so even an empty list counts one entry. Reading stops
  // at kMaxDoors, and further lines are ignored.
  do {
    doors.door_count += 1;
    Text& entry = doors.door_names[static_cast<int>(doors.door_count) - 1];
    st.read_line(kInputFile, entry);
    st.let(entry, [&] { return textrt::text_left(entry, textrt::text_find(entry, ",") - 1); });
  } while (!st.at_end(kInputFile) && doors.door_count < kMaxDoors);
  st.close_file({kInputFile});
}

void open_error_file(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  textrt::Statements st(rt);
  // From the moment the file exists, failures are logged to it.
  st.step([&] {
    rt.open_file(kErrorFileName, kErrorFile, FileMode::Output);
    run.error_file_open = true;
  });
  for (Single i = 1; i <= run.doors.door_count; i += 1) {
    st.write_file(kErrorFile, run.doors.door_names[static_cast<int>(i) - 1], line_end);
  }
  st.write_file(kErrorFile, kSeparator, line_end);
}

// Counts the error, then logs it with the log line in hand. It returns while the count is below
// kErrorLimit; the error that reaches the limit is still logged before the run is aborted. The
// limit is also what ends the scan of a log that cannot be opened, since that loop goes on raising
// errors.
void report_error(StatsRun& run, int error) {
  textrt::Statements st(run.rt);
  show_error_count(run);
  run.error_count += 1;
  run.errors_counted += 1;
  // Nothing can be logged yet: raised again inside the trap, the failure
  // itself ends the run with the fatal report.
  if (!run.error_file_open) textrt::raise_error(error);
  st.write_file(kErrorFile, "ERROR:", textrt::Integer{error}, run.scan.log_line, line_end);
  run.logged_errors.push_back({error, run.scan.log_line});
  if (run.error_count < kErrorLimit) return;
  show_abort(run);
  run.rt.end_run(kExitAborted);
}

}  // namespace norvane
