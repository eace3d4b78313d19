// The text run time of both programs: numbered files, the console, the clock,
// the command line, starting a program, and the error trap.
//
// A program is a sequence of statements. A statement that can raise is a
// step; one that cannot is written plainly; a routine needs no step of its own
// when every raising statement in it already is one. Programs write their
// statements through textrt::Statements (statements.h), whose methods are one
// step each, and `st.step([&] { ... });` only for a statement of several parts
// or one whose arguments can raise. A failing operation throws a
// RuntimeError; the step catches it, so the rest of the step is skipped and
// nothing is stored, and hands the number to the installed handler. When the
// handler returns, the program goes on with the next step (resume next); the
// handler may instead end the run with `end_run`. An error with no handler
// installed, or inside the handler, ends the program with the fatal error
// report. Steps nest: a failure inside a called routine resumes inside it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "textrt/clock.h"
#include "textrt/console.h"
#include "textrt/error.h"
#include "textrt/file_maker.h"
#include "textrt/host_path.h"
#include "textrt/number_text.h"
#include "textrt/single.h"
#include "textrt/text.h"

namespace textrt {

class ScreenPresenter;  // presenter.h

// Items of a write statement besides texts and Singles.
struct LineEnd {};
inline constexpr LineEnd line_end{};
struct Integer {  // a 16- or 32-bit integer item: integer_string and one blank
  int32_t value;
};
struct PlainText {  // a text known to hold no CR or LF, such as a number's form
  std::string_view text;
};

enum class FileMode { Input, Output };

// Two arguments that are both int, as the programs pass rows, columns and
// colours.
template <class A, class B>
concept IntPair = std::is_same_v<A, int> && std::is_same_v<B, int>;

struct OutputProgress {
  int64_t written;  // bytes that reached the file
  int64_t pending;  // bytes waiting in its buffer
  int64_t room;     // bytes its buffer takes before it is written out
};

// Ends the run: thrown by end_run and the fatal error report, caught by run().
struct EndRun {
  int exit_status;
};

// How a program started by run_command ended.
struct CommandEnd {
  bool exited = false;  // it exited; false when a signal ended it or its end is unknown
  int exit_status = 0;  // when it exited
  int signal = 0;       // the signal that ended it, or 0
  bool succeeded() const { return exited && exit_status == 0; }
};

// Exit statuses of the run time's own endings.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatal = 2;

struct RuntimeOptions {
  std::vector<std::string> arguments;    // argv[1..]
  std::string module_name = "PROGRAM ";  // eight characters, fatal error report
  bool numbered_statements = false;      // fatal report writes "line 0 of "
  std::shared_ptr<Clock> clock;          // default LocalClock
  EnvLookup environment;                 // default process_environment()
  // Where the console is shown. Default: standard output, drawn live when it
  // is a terminal, else the final screen as text at the end.
  std::function<void(std::string_view)> output;
  // Where write_error_line goes. Default: standard error.
  std::function<void(std::string_view)> error_output;
  // Every file, folder and program the run reaches (host.h); tests wrap it
  // to make a chosen call fail. Default: Host::posix().
  std::shared_ptr<Host> host;
  bool terminal = false;  // only with `output` set; default detects isatty(1)
  // Shows the console in place of `output` and `terminal`: for a test that
  // watches every look at it.
  std::function<std::unique_ptr<ScreenPresenter>()> presenter;
  bool real_pauses = true;  // false: pause() returns at once (tests)
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs the program body; returns its exit status. Closes every file and
  // shows the final screen however the body ends.
  int run(const std::function<void()>& body);

  // --- the error trap ---
  void set_error_handler(std::function<void(int error)> handler);
  template <class F>
  void step(F&& f) {
    ++steps_entered_;
    try {
      f();
    } catch (const RuntimeError& e) {
      handle_error(e.number);
    }
  }
  int error_number() const { return current_error_; }
  // The steps entered so far: the fatal report's address.
  uint32_t steps_entered() const { return steps_entered_; }
  bool in_handler() const { return in_handler_; }
  [[noreturn]] void end_run(int exit_status = kExitNormal);
  // Entered for a raised error: runs the handler, or writes the fatal report.
  void handle_error(int number);

  // --- console ---
  // One write statement to the console: items back to back, with the fit rule
  // before each; a trailing line_end ends the line.
  template <class... Items>
  void write_text(const Items&... items) {
    (console_item(items), ...);
    after_console_write();
  }
  // A write statement of one Single, for a count written again and again in
  // one place: its cells filled when they are looked at (Console::write_count).
  void write_count(Single x) {
    if (console_.cleared()) {
      console_.write_count(x);
    } else {
      console_item(x);
    }
    after_console_write();
  }
  // Rows, columns and colours are whole-number arguments (whole_number: 6
  // beyond the 16-bit range), then 5 outside the screen or the palette. int
  // arguments in range, as the programs pass them, need no trip through
  // double.
  template <class R, class C>
  void set_cursor(R row, C column) {
    with_whole_pair(row, column, [this](int r, int c) { console_.set_cursor(r, c); });
    after_console_write();
  }
  template <class F, class B>
  void set_color(F foreground, B background) {
    with_whole_pair(foreground, background, [this](int f, int b) { console_.set_color(f, b); });
  }
  void clear_screen();
  Console& console() { return console_; }
  // Accounts for statements a program left out because they would change
  // nothing (the console already shows what they write): the steps count as
  // entered and the console statements as made, so the fatal report's
  // address and the presenter's notices stay as if they had run.
  void statements_left_out(uint32_t steps, uint32_t console_statements) {
    steps_entered_ += steps;
    for (uint32_t k = 0; k < console_statements; ++k) after_console_write();
  }

  // --- files ---
  // One write statement to an output file. The channel is checked first (52
  // not open, 54 open for input) and nothing is written when it fails.
  template <class... Items>
  void write_file(double file_number, const Items&... items) {
    int n = output_channel(file_number);
    (file_item(n, items), ...);
  }
  // Opens `path` under number 1..255. Input: 53 not found, 76 path missing,
  // 75 not a regular file (a folder, FIFO or device). Output: created or
  // emptied. 52 bad number or empty path, 55 number in use or (output) the
  // same file open under another number, 64 bad name.
  void open_file(std::string_view path, double file_number, FileMode mode);
  // Opens for output a file that must not exist yet: created exclusively,
  // never through a link, mode 0600 until closed. False, with nothing made,
  // when the name is taken; other failures raise as open_file.
  bool open_new_file(std::string_view path, double file_number);
  // Opens for input the bytes of `source` (numbered_files.h), read by the
  // rules of a file. 52 bad number, 55 number in use.
  void open_source(double file_number, ByteSource source);
  // Takes an exclusive advisory lock on the open file (by its device and
  // inode; flock, which never blocks another's reading or writing) and holds
  // it until the run time ends, also after the file is closed. False when
  // another holds one. 52 when not open.
  bool hold_lock(double file_number);
  // Reads the next line into `line`, which is changed only on success. CR or
  // CR LF ends a line; a lone LF stays in it; NUL bytes are dropped; a
  // Ctrl-Z ends the data when nothing but Ctrl-Z follows it and is dropped
  // otherwise; 62 when nothing is left, 5 for a line over 32767 bytes.
  void read_line(double file_number, Text& line);
  // True when nothing but Ctrl-Z bytes is left. 52 not open, 54 output.
  bool at_end(double file_number);
  // Writes out and closes the listed files; numbers not open are ignored. An
  // empty list closes every file.
  void close_file(std::initializer_list<double> file_numbers);
  void close_all_files();
  // Length in bytes; an output file's buffer is written out first.
  int32_t file_length(double file_number);
  // Whether the host file at `host_path` is one this run opened for input or
  // output, which no output put in place may replace.
  bool is_run_file(const std::string& host_path) const;
  // Makes the files put in place beside the run's (file_maker.h): through
  // the host option, refusing to replace any file of the run.
  const FileMaker& file_maker() const;
  // Deletes every ordinary file matching the name (? and * in its last
  // part). 53 when none matches, 75 when one may not be deleted.
  void delete_files(std::string_view name);

  // --- the host ---
  // The arguments joined by single blanks, leading blanks skipped, a..z
  // upper-cased, up to the first CR or NUL.
  Text command_text() const;
  Text today_text();             // "mm-dd-yyyy"
  ClockReading clock_reading();  // the clock option's local date and time now
  Text time_text();              // "hh:mm:ss", rounded by the hundredths
  // Starts program args[0] (found on the environment option's PATH) with the
  // other args directly, no command interpreter, waits for it and returns how
  // it ended. The program gets the process environment with PATH and
  // DOSDRIVE_A..Z as the environment option gives them. 5 when the joined
  // command text exceeds 124 characters or the program cannot be started, 7
  // when memory is short.
  CommandEnd run_command(const std::vector<Text>& args);
  // Waits `milliseconds` (at once when real pauses are off).
  void pause(int milliseconds);
  const EnvLookup& environment() const { return options_.environment; }
  Host& host() const { return *options_.host; }
  // The full host path of the file `name` names, as open_file reaches it from
  // the host's working folder. 64 bad name, 68 a drive without its folder.
  std::string full_path(std::string_view name) const;
  // One line for whoever runs the program, beside the screen: `line` and a
  // line end on standard error. Nothing reaches the console.
  void write_error_line(std::string_view line);

 private:
  // Inline, so that a literal item's length is known where it is written.
  void console_item(std::string_view t) {
    if (!console_.cleared()) early_item(t);
    console_.write_item(t);
  }
  void console_item(const char* t) { console_item(std::string_view(t)); }
  void console_item(const Text& t) { console_item(std::string_view(t)); }
  void console_item(PlainText t) {
    if (!console_.cleared()) early_item(t.text);
    console_.write_plain_item(t.text);
  }
  void console_item(Single x);
  void console_item(Integer i);
  void console_item(LineEnd);
  void early_item(std::string_view t);  // to the presenter, before the first clear
  // A presenter that follows the console hears of every
  // statements_per_notice_-th statement.
  void after_console_write() {
    if (presenter_follows_ && --statements_to_notice_ == 0) {
      statements_to_notice_ = statements_per_notice_;
      notify_presenter();
    }
  }
  void notify_presenter();
  void count_line_read();  // after a line read: every 1024th tells the presenter
  // Hands two whole-number arguments to `use`: ints in the 16-bit range as
  // they are, any other value as whole_argument converts it.
  template <class A, class B, class Use>
  static void with_whole_pair(A a, B b, Use&& use) {
    if constexpr (IntPair<A, B>) {
      if (std::in_range<int16_t>(a) && std::in_range<int16_t>(b)) return use(a, b);
    }
    const int first = whole_argument(static_cast<double>(a));
    use(first, whole_argument(static_cast<double>(b)));
  }
  static int whole_argument(double x);

  int output_channel(double file_number);
  void file_item(int n, std::string_view t);
  void file_item(int n, const char* t) { file_item(n, std::string_view(t)); }
  void file_item(int n, const Text& t) { file_item(n, std::string_view(t)); }
  void file_item(int n, Single x);
  void file_item(int n, Integer i);
  void file_item(int n, LineEnd);

  [[noreturn]] void fatal_report(int number);

  friend class BulkAccess;  // bulk_access.h
  RuntimeOptions options_;  // before impl_: its host outlives the files
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Console console_;
  std::function<void(int)> handler_;
  bool in_handler_ = false;
  int current_error_ = 0;
  uint32_t steps_entered_ = 0;          // the fatal report's code address
  bool presenter_follows_ = true;       // presenter->follows_changes()
  uint32_t statements_per_notice_ = 1;  // presenter->statements_per_notice()
  uint32_t statements_to_notice_ = 1;   // counted down by console statements
};

}  // namespace textrt
