// A program's statements. Each method is one step: it performs one run-time
// operation, and when the operation raises, the error goes to the trap and the
// program resumes with the next statement as if this one had not run.
//
// The rule: a statement is a step when it can raise. A statement that cannot
// (a small counter's `+= 1`, a flag store, `end_run`, installing the handler)
// is written plainly. A routine needs no step of its own when every raising
// statement in it already is one.
//
// Arguments are evaluated before the step they are passed to: a call whose
// arguments can raise (a `store`, `file_length` or `whole_number` in the
// argument list) is written as `st.step([&] { ... })`, and so is a statement of
// several parts whose rest must be skipped when one part fails.
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "textrt/runtime.h"

namespace textrt {

class Statements {
 public:
  explicit Statements(Runtime& rt) : rt_(rt) {}

  Runtime& runtime() { return rt_; }

  // A statement of several parts, or one whose arguments can raise.
  template <class F>
  void step(F&& f) {
    rt_.step(std::forward<F>(f));
  }
  // Stores compute()'s result in `target` only when the computation returns;
  // when it raises, `target` keeps its value.
  template <class T, class F>
  void let(T& target, F&& compute) {
    rt_.step([&] { target = compute(); });
  }

  // --- console ---
  template <class... Items>
  void write_text(const Items&... items) {
    rt_.step([&] { rt_.write_text(items...); });
  }
  void write_count(Single x) {
    rt_.step([&] { rt_.write_count(x); });
  }
  template <class R, class C>
  void set_cursor(R row, C column) {
    rt_.step([&] { rt_.set_cursor(row, column); });
  }
  template <class F, class B>
  void set_color(F foreground, B background) {
    rt_.step([&] { rt_.set_color(foreground, background); });
  }
  void clear_screen() {
    rt_.step([&] { rt_.clear_screen(); });
  }

  // --- files ---
  template <class... Items>
  void write_file(double file_number, const Items&... items) {
    rt_.step([&] { rt_.write_file(file_number, items...); });
  }
  void open_file(std::string_view path, double file_number, FileMode mode) {
    rt_.step([&] { rt_.open_file(path, file_number, mode); });
  }
  void read_line(double file_number, Text& line) {
    rt_.step([&] { rt_.read_line(file_number, line); });
  }
  // The end test of a read loop: true at the end. A failing test is no end,
  // so the loop goes on with its next read.
  bool at_end(double file_number) {
    bool end = false;
    let(end, [&] { return rt_.at_end(file_number); });
    return end;
  }
  void close_file(std::initializer_list<double> file_numbers) {
    rt_.step([&] { rt_.close_file(file_numbers); });
  }
  void close_all_files() {
    rt_.step([&] { rt_.close_all_files(); });
  }
  void delete_files(std::string_view name) {
    rt_.step([&] { rt_.delete_files(name); });
  }

  // --- the host ---
  void run_command(const std::vector<Text>& args) {
    rt_.step([&] { rt_.run_command(args); });
  }
  // The same, keeping how the program ended in `ended`; when the program
  // cannot be started, `ended` keeps its value.
  void run_command(const std::vector<Text>& args, CommandEnd& ended) {
    rt_.step([&] { ended = rt_.run_command(args); });
  }
  void pause(int milliseconds) {
    rt_.step([&] { rt_.pause(milliseconds); });
  }

 private:
  Runtime& rt_;
};

}  // namespace textrt
