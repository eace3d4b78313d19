/*
 * Sends the console to an ANSI terminal in two phases. Until the console is cleared, items stream
 * straight out as translated glyphs. From then on the presenter is live: draw compares the cells
 * with a copy of what was last sent and emits only the differences. The changed method limits
 * itself to one frame per interval, while refresh, suspend and finish draw without waiting. After
 * suspend, resume has to come before further drawing, as it repaints from nothing.
 */
#include <array>
#include <chrono>
#include <string>

#include "textrt/code_page_437.h"
#include "textrt/presenter.h"

namespace textrt {

namespace {

// DOS palette index (0..7) to the ANSI colour number.
constexpr std::array<int, 8> kAnsiColor = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr auto kFrameInterval = std::chrono::milliseconds(33);

class TerminalPresenter : public ScreenPresenter {
 public:
  explicit TerminalPresenter(OutputSink out) : out_(std::move(out)), glyphs_(cp437_glyphs()) {}

  // Before the first clear_screen the text goes straight out, wrapped and
  // fitted as the model does it, so the terminal keeps what it showed.
  void early_item(std::string_view item) override {
    std::string text;
    // An item too long for the rest of the row moves to a new one, unless it already starts at
    // column 1, where a break would only leave an empty row.
    if (early_column_ > 1 && static_cast<int>(item.size()) > kColumns + 1 - early_column_) {
      text += "\r\n";
      early_column_ = 1;
    }
    for (char c : item) {
      if (c == '\r' || c == '\n') {
        text += "\r\n";
        early_column_ = 1;
        continue;
      }
      // The wrap waits for the next character, so a row filled exactly and then ended gives one
      // line break, not two.
      if (early_column_ > kColumns) {
        text += "\r\n";
        early_column_ = 1;
      }
      text += glyphs_[static_cast<unsigned char>(c)];
      ++early_column_;
    }
    out_(text);
  }

  void early_line_end() override {
    out_("\r\n");
    early_column_ = 1;
  }

  void changed(const Console& console) override {
    if (!live_) {
      if (console.cleared()) start_live(console);
      return;
    }
    if (console.version() == drawn_version_) return;
    auto now = std::chrono::steady_clock::now();
    // A change that comes too soon is not lost: drawn_version_ stays behind, so a later call still
    // sees the difference.
    if (now - last_draw_ >= kFrameInterval) draw(console);
  }

  void refresh(const Console& console) override {
    if (!live_) {
      changed(console);
    } else if (console.version() != drawn_version_) {
      draw(console);
    }
  }

  void suspend(const Console& console) override {
    if (!live_) return;
    draw(console);
    out_("\x1b[0m\x1b[" + std::to_string(kRows) + ";1H\r\n\x1b[?25h");
  }

  void resume(const Console& console) override {
    if (live_) start_live(console);
  }

  void finish(const Console& console) override {
    if (!live_) {
      if (early_column_ > 1) out_("\r\n");
      return;
    }
    draw(console);
    out_("\x1b[0m\x1b[" + std::to_string(kRows) + ";1H\r\n\x1b[?25h");
  }

 private:
  // Clears the terminal and forgets what was drawn, so everything is drawn.
  void start_live(const Console& console) {
    live_ = true;
    // 255 is outside the 16 colours draw can index, so no console cell equals these entries and
    // each one is sent again.
    for (auto& row : drawn_) row.fill(Cell{0, 255, 255});
    out_("\x1b[0m\x1b[?25l\x1b[H\x1b[2J");
    // The sequence above reset the terminal's colours, so the first cell drawn must set them anew.
    pen_fg_ = pen_bg_ = -1;
    draw(console);
  }

  void draw(const Console& console) {
    std::string frame;
    int at_row = 0;
    int at_column = 0;
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        const Cell& cell = console.cell(r, c);
        Cell& drawn = drawn_[r - 1][c - 1];
        if (cell == drawn) continue;
        // Printing a glyph moves the cursor one column on, so a run of changed neighbours needs a
        // single cursor move.
        if (r != at_row || c != at_column) {
          frame += "\x1b[" + std::to_string(r) + ";" + std::to_string(c) + "H";
        }
        if (cell.foreground != pen_fg_ || cell.background != pen_bg_) {
          // Foreground 12 is bright: 90 + kAnsiColor[4] gives 91. Backgrounds keep only their low
          // three bits.
          int fg = cell.foreground < 8 ? 30 + kAnsiColor[cell.foreground]
                                       : 90 + kAnsiColor[cell.foreground - 8];
          int bg = 40 + kAnsiColor[cell.background & 7];
          frame += "\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
          pen_fg_ = cell.foreground;
          pen_bg_ = cell.background;
        }
        frame += glyphs_[cell.byte];
        drawn = cell;
        at_row = r;
        at_column = c + 1;
      }
    }
    if (!frame.empty()) out_(frame);
    drawn_version_ = console.version();
    last_draw_ = std::chrono::steady_clock::now();
  }

  OutputSink out_;
  // Held by reference, so the table must outlive the presenter.
  const std::array<std::string, 256>& glyphs_;
  int early_column_ = 1;
  bool live_ = false;
  std::array<std::array<Cell, kColumns>, kRows> drawn_;
  int pen_fg_ = -1;
  int pen_bg_ = -1;
  uint64_t drawn_version_ = 0;
  std::chrono::steady_clock::time_point last_draw_;
};

}  // namespace

std::unique_ptr<ScreenPresenter> make_terminal_presenter(OutputSink out) {
  return std::make_unique<TerminalPresenter>(std::move(out));
}

}  // namespace textrt
