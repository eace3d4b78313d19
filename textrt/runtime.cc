/*
 * Runs a program body against a console, numbered files and an error trap, and turns its ending
 * into an exit status. The constructor fills in missing options and picks the presenter that shows
 * the console. A RuntimeError reaches handle_error, which returns to the program or throws an
 * EndRun for run() to catch. Console items go to console_, with the presenter told when to look;
 * file calls convert the number to an int and pass it to impl_->files. The files are closed before
 * the presenter finishes.
 */
#include "textrt/runtime.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "textrt/runtime_impl.h"
#include "textrt/terminal_signals.h"

namespace textrt {

namespace {

// All of `bytes` to a file descriptor, as far as it takes them.
void write_all(int fd, std::string_view bytes) {
  // write may take only part of the bytes, so the loop offers the rest again. An interrupted call
  // is repeated; any other failure ends the loop with the remaining bytes unwritten and nothing
  // reported.
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void write_stdout(std::string_view bytes) { write_all(STDOUT_FILENO, bytes); }
void write_stderr(std::string_view bytes) { write_all(STDERR_FILENO, bytes); }

// A row, column, colour or file number: whole_number, without a call for the
// whole numbers that the programs pass.
inline int whole_of(double x) {
  // The range test comes first because casting a NaN or a value too large for int is undefined. 7
  // returns at once; 2.5 gives 2 and 300 gives -1, which differ from x, so both go to whole_number
  // to be rounded or refused.
  const int whole = static_cast<int>(x >= 0 && x <= 255 ? x : -1);
  return whole == x ? whole : whole_number(x);
}

int file_number_of(double file_number) { return whole_of(file_number); }

}  // namespace

int Runtime::whole_argument(double x) { return whole_of(x); }

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
  if (!options_.clock) options_.clock = std::make_shared<LocalClock>();
  if (!options_.environment) options_.environment = process_environment();
  if (!options_.error_output) options_.error_output = write_stderr;
  // The posix host is not owned here, so the shared_ptr gets a deleter that does nothing.
  if (!options_.host) options_.host = std::shared_ptr<Host>(&Host::posix(), [](Host*) {});
  // Must follow the defaults above: it dereferences the host and copies the environment function.
  impl_ = std::make_unique<Impl>(options_.environment, *options_.host);
  if (options_.presenter) {
    impl_->presenter = options_.presenter();
  } else {
    OutputSink sink = options_.output;
    bool terminal = options_.terminal;
    if (!sink) {
      sink = write_stdout;
      terminal = ::isatty(STDOUT_FILENO) == 1;
      if (terminal) restore_terminal_on_signals();
    }
    impl_->presenter = terminal ? make_terminal_presenter(std::move(sink))
                                : make_snapshot_presenter(std::move(sink));
  }
  presenter_follows_ = impl_->presenter->follows_changes();
  // At least 1, because after_console_write decrements before it tests for 0: a start of 0 would
  // wrap round to 4294967295.
  statements_per_notice_ = std::max<uint32_t>(1, impl_->presenter->statements_per_notice());
  statements_to_notice_ = statements_per_notice_;
}

// Defined here, where Impl is a complete type, as unique_ptr needs to delete it.
Runtime::~Runtime() = default;

int Runtime::run(const std::function<void()>& body) {
  int status = kExitNormal;
  try {
    try {
      body();
    } catch (const RuntimeError& e) {
      // Reached by an error raised outside any step. The body is already unwound, so when the
      // handler returns the run ends with kExitNormal.
      handle_error(e.number);
    }
  } catch (const EndRun& end) {
    status = end.exit_status;
  } catch (const std::bad_alloc&) {
    // The run time's own failure: never trapped.
    try {
      // Needs its own try: an EndRun thrown inside one catch clause is not caught by the clause
      // beside it.
      fatal_report(kOutOfMemory);
    } catch (const EndRun& end) {
      status = end.exit_status;
    }
  }
  // Every ending writes out what is left of the open files. When that fails
  // after an ending that reported no failure, the run ends with the fatal
  // report of the error instead of a success that lost the end of a file.
  try {
    impl_->files.close_all();
  } catch (const RuntimeError& e) {
    if (status == kExitNormal) {
      try {
        fatal_report(e.number);
      } catch (const EndRun& end) {
        status = end.exit_status;
      }
    }
  }
  impl_->presenter->finish(console_);
  return status;
}

// --- the error trap ---

void Runtime::set_error_handler(std::function<void(int error)> handler) {
  handler_ = std::move(handler);
}

void Runtime::end_run(int exit_status) { throw EndRun{exit_status}; }

void Runtime::handle_error(int number) {
  // in_handler_ is set before the handler runs, so an error in a step inside it comes back here
  // and is fatal; one outside a step is caught below. An EndRun passes through both and leaves the
  // flag set.
  if (!handler_ || in_handler_) fatal_report(number);
  in_handler_ = true;
  current_error_ = number;
  try {
    handler_(number);
  } catch (const RuntimeError& e) {
    fatal_report(e.number);
  }
  in_handler_ = false;
  current_error_ = 0;
}

// --- console ---

void Runtime::early_item(std::string_view t) { impl_->presenter->early_item(t); }

void Runtime::console_item(Single x) {
  const NumberChars text(x, NumberChars::kText);
  if (!console_.cleared()) early_item(text);
  console_.write_plain_item(text);
}

void Runtime::console_item(Integer i) {
  Text text = integer_string(i.value);
  text += ' ';
  console_item(std::string_view(text));
}

void Runtime::console_item(LineEnd) {
  if (!console_.cleared()) impl_->presenter->early_line_end();
  console_.line_end();
}

void Runtime::notify_presenter() { impl_->presenter->changed(console_); }

void Runtime::clear_screen() {
  console_.clear_screen();
  // Told directly, outside the statement countdown and whether or not the presenter follows
  // changes.
  impl_->presenter->changed(console_);
}

// --- files ---

int Runtime::output_channel(double file_number) {
  int n = file_number_of(file_number);
  impl_->files.check_output(n);
  return n;
}

void Runtime::file_item(int n, std::string_view t) { impl_->files.append(n, t); }

void Runtime::file_item(int n, Single x) {
  impl_->files.append(n, NumberChars(x, NumberChars::kText));
}

void Runtime::file_item(int n, Integer i) {
  Text text = integer_string(i.value);
  text += ' ';
  impl_->files.append(n, text);
}

void Runtime::file_item(int n, LineEnd) { impl_->files.append(n, "\r\n"); }

void Runtime::open_file(std::string_view path, double file_number, FileMode mode) {
  impl_->files.open(path, file_number_of(file_number), mode);
}

bool Runtime::open_new_file(std::string_view path, double file_number) {
  return impl_->files.open_new(path, file_number_of(file_number), impl_->maker);
}

void Runtime::open_source(double file_number, ByteSource source) {
  impl_->files.open_source(file_number_of(file_number), std::move(source));
}

bool Runtime::hold_lock(double file_number) {
  return impl_->files.hold_lock(file_number_of(file_number));
}

void Runtime::read_line(double file_number, Text& line) {
  impl_->files.read_line(file_number_of(file_number), line);
  // Counts only lines really read: a failing read throws before this.
  count_line_read();
}

void Runtime::count_line_read() {
  // A long scan with few console writes still gets its screen drawn.
  if (++impl_->lines_read % 1024 == 0 && presenter_follows_) notify_presenter();
}

bool Runtime::at_end(double file_number) {
  return impl_->files.at_end(file_number_of(file_number));
}

void Runtime::close_file(std::initializer_list<double> file_numbers) {
  if (file_numbers.size() == 0) {
    impl_->files.close_all();
    return;
  }
  close_each(file_numbers, [this](double number) { impl_->files.close(file_number_of(number)); });
}

void Runtime::close_all_files() { impl_->files.close_all(); }

int32_t Runtime::file_length(double file_number) {
  return impl_->files.length(file_number_of(file_number));
}

bool Runtime::is_run_file(const std::string& host_path) const {
  return impl_->files.is_run_file(host_path);
}

const FileMaker& Runtime::file_maker() const { return impl_->maker; }

// --- the host ---

Text Runtime::command_text() const {
  Text joined;
  for (std::size_t i = 0; i < options_.arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += options_.arguments[i];
  }
  std::size_t start = joined.find_first_not_of(' ');
  if (start == Text::npos) return Text();
  Text text;
  // The length limit counts from the first non-blank. Arguments "", " a" and "b\rc" join to two
  // blanks and "a b\rc"; the loop starts at index 2 and stops at the CR, giving "A B".
  for (std::size_t i = start; i < joined.size() && text.size() < kMaxTextLength; ++i) {
    char c = joined[i];
    if (c == '\r' || c == '\0') break;
    text += fold(c);
  }
  return text;
}

Text Runtime::today_text() { return format_today(options_.clock->now()); }

ClockReading Runtime::clock_reading() { return options_.clock->now(); }

Text Runtime::time_text() { return format_time(options_.clock->now()); }

std::string Runtime::full_path(std::string_view name) const {
  return options_.host->full_name(
      resolve_path(name, options_.environment, /*wildcards=*/false, *options_.host));
}

void Runtime::write_error_line(std::string_view line) {
  std::string bytes(line);
  bytes += '\n';
  options_.error_output(bytes);
}

void Runtime::pause(int milliseconds) {
  // Comes before the early return, so the screen is brought up to date even when no time is spent
  // waiting.
  impl_->presenter->refresh(console_);
  if (!options_.real_pauses || milliseconds <= 0) return;
  timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000L};
  // nanosleep stores the unslept time back in wait, so a signal does not lengthen the pause. 1500
  // ms starts as 1 s and 500000000 ns.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

}  // namespace textrt
