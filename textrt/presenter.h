// How the console model is shown. Decided once, at the start of a run; the
// model itself never knows.
//
// On a terminal, console text before the first clear_screen goes out as plain
// lines at the terminal's cursor; from clear_screen on, the model is drawn
// with ANSI sequences as the difference to the last drawing, at most about
// 30 times a second. Otherwise nothing is written until the end, when the
// final screen goes out as text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "textrt/console.h"

namespace textrt {

using OutputSink = std::function<void(std::string_view)>;

class ScreenPresenter {
 public:
  virtual ~ScreenPresenter() = default;

  // Console output before the first clear_screen, as it is written: one item
  // of a write statement, or a line end.
  virtual void early_item(std::string_view item) = 0;
  virtual void early_line_end() = 0;

  // After console statements (the run time tells of every
  // statements_per_notice()-th one); cheap, draws only when a drawing is due.
  virtual void changed(const Console& console) = 0;
  // Often enough for frames about 30 times a second, without a call per
  // statement; asked once, at the start.
  virtual uint32_t statements_per_notice() const { return 64; }
  // False for a presenter whose changed() never draws: the run time then
  // leaves it out after every statement.
  virtual bool follows_changes() const { return true; }

  // Draws now whatever changed since the last drawing (before a pause).
  virtual void refresh(const Console& console) = 0;

  // Around another program that shares the terminal.
  virtual void suspend(const Console& console) = 0;
  virtual void resume(const Console& console) = 0;

  // The end of the run, however it ended: the final screen.
  virtual void finish(const Console& console) = 0;
};

// Draws live with ANSI sequences; code page 437 shown as UTF-8.
std::unique_ptr<ScreenPresenter> make_terminal_presenter(OutputSink out);

// Writes only at the end: rows 1..25 with trailing blanks removed, each
// followed by "\n", trailing empty rows left out, bytes unchanged.
std::unique_ptr<ScreenPresenter> make_snapshot_presenter(OutputSink out);

// The final screen in the form make_snapshot_presenter writes.
std::string screen_text(const Console& console);

}  // namespace textrt
