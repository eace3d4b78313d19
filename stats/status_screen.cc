#include "stats/status_screen.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

#include "stats/rate_classes.h"
#include "textrt/statements.h"

namespace norvane {

using textrt::line_end;
using textrt::number_string;

namespace {

constexpr std::string_view kTitle = "                    Norvane V1.00";
constexpr std::string_view kPanelLabels[] = {
    "Total Calls............................", "Average Time/Call (Mins)..Total (Mins).",
    "300 Baud Calls.........................", "1200 Baud Calls........................",
    "2400 Baud Calls........................", "9600/19200 Baud Calls..................",
    "Bulletins Read.........................", "ANSI Selected..........................",
    "Messages Left..........................", "Sysop Paged............................",
    "Doors Entered..........................", "Downloaded Files.......................",
    "Uploaded Files.........................", "Calls By Node..............",
    "Comments Left..........................", "New Users..............................",
    "Node Chat Entered......................",
};
constexpr std::string_view kTimeDateLabel = "Time/Date being read now...............";
constexpr int kValueColumn = 40;
constexpr int kPanelColumn = 55;
constexpr std::string_view kPanelGap = "           ";  // 11 blanks

// One place: the cursor, then one write statement.
template <class... Items>
void show_at(textrt::Statements& st, int row, int column, const Items&... items) {
  st.set_cursor(row, column);
  st.write_text(items...);
}

// A write is left out when it would change nothing: its place holds what
// the last write there left (no change to those cells since, and that write
// stayed in its row), and the text and colours are the same again. The
// cursor and colours the statements would leave are set, and the statements
// counted as made.
bool place_holds(const textrt::Console& console, const PlaceWritten& last, int row, int column,
                 int length) {
  return last.stayed && console.cleared() &&
         last.cells_changed == console.span_changed(row, column, length);
}

// Notes a write of `length` cells at `row`, `column` that ended where the
// cursor now is, and should have ended at `end_row`, `end_column`.
void note_place(const textrt::Console& console, PlaceWritten& last, int row, int column, int length,
                int end_row, int end_column) {
  last.stayed = console.row() == end_row && console.column() == end_column;
  last.cells_changed = console.span_changed(row, column, length);
  last.foreground = console.foreground();
  last.background = console.background();
}

bool same_colors(const textrt::Console& console, const PlaceWritten& last) {
  return last.foreground == console.foreground() && last.background == console.background();
}

// A text of `length` cells written at the place, then the cursor where that
// write leaves it: after the text, or at the start of the next row.
template <class... Items>
void show_in_place(textrt::Runtime& rt, PlaceWritten& last, bool same, int row, int column,
                   int length, bool line_end_after, const Items&... items) {
  textrt::Console& console = rt.console();
  const int end_row = line_end_after ? row + 1 : row;
  const int end_column = line_end_after ? 1 : column + length;
  if (same && same_colors(console, last) && place_holds(console, last, row, column, length)) {
    console.set_cursor(end_row, end_column);
    rt.statements_left_out(2, 2);  // cursor, write
    return;
  }
  textrt::Statements st(rt);
  if (line_end_after) {
    show_at(st, row, column, items..., line_end);
  } else {
    show_at(st, row, column, items...);
  }
  const bool scrolled = line_end_after && row >= textrt::kScrollRows;
  note_place(console, last, row, column, length, scrolled ? -1 : end_row, end_column);
}

// The panel's rows span its columns to the right edge.
constexpr int kPanelWidth = textrt::kColumns + 1 - kPanelColumn;

bool row_holds(textrt::Console& console, const PlaceWritten& last, int row, bool same) {
  return same && place_holds(console, last, row, kPanelColumn, kPanelWidth);
}

// The panel's rows left out since its last statement made: their statements
// are counted just before its next one, or at its end, where they would have
// been made, and the cursor and colours they would leave are set at the end.
// In between they would only have moved the cursor and set colours.
struct RowsLeftOut {
  uint32_t steps = 0;
  uint32_t statements = 0;
  int last_row = 0;          // the last row left out, while no row was written after it
  bool colours_set = false;  // a row left out would have ended in 15 on 0

  void add(int row, uint32_t row_steps, uint32_t row_statements, bool sets_colours) {
    steps += row_steps;
    statements += row_statements;
    last_row = row;
    colours_set = colours_set || sets_colours;
  }
  // Before a row is written: the statements before it, counted.
  void count(textrt::Runtime& rt) {
    if (steps != 0) rt.statements_left_out(steps, statements);
    steps = 0;
    statements = 0;
    last_row = 0;
    colours_set = false;
  }
  // At the end of the panel.
  void finish(textrt::Runtime& rt) {
    if (last_row == 0) return;
    if (colours_set) rt.console().set_color(kWhite, kBlack);
    rt.console().set_cursor(last_row + 1, 1);
    count(rt);
  }
};

void note_row(textrt::Console& console, PlaceWritten& last, int row) {
  note_place(console, last, row, kPanelColumn, kPanelWidth,
             row < textrt::kScrollRows ? row + 1 : -1, 1);
}

// One row of the transfer panel: the label on blue, the value on black.
// `same`: the value is the one of the panel's last write.
template <class... Items>
void panel_row(textrt::Statements& st, TransferState& t, RowsLeftOut& left, bool same, int row,
               std::string_view label, const Items&... value) {
  textrt::Runtime& rt = st.runtime();
  PlaceWritten& last = t.panel_rows[static_cast<std::size_t>(row - 8)];
  if (row_holds(rt.console(), last, row, same)) {
    left.add(row, 5, 3, true);  // cursor, colour, label, colour, value
    return;
  }
  left.count(rt);
  textrt::Console& console = rt.console();
  if (console.cleared() && console.holds(row, kPanelColumn, label, kWhite, kBlue)) {
    // The label stands there in its colours: only its value is written.
    console.set_color(kWhite, kBlue);
    console.set_cursor(row, kPanelColumn + static_cast<int>(label.size()));
    rt.statements_left_out(3, 2);  // cursor, colour, label
  } else {
    st.set_cursor(row, kPanelColumn);
    st.set_color(kWhite, kBlue);
    st.write_text(label);
  }
  st.set_color(kWhite, kBlack);
  st.write_text(value..., line_end);
  note_row(console, last, row);
}

// The panel's form of a figure, formatted only when it changed; `same` is
// set false when it did.
std::string_view panel_text(TransferState& t, std::size_t k, Single value, bool& same) {
  // The same bits: the same value, its sign of zero included, and so the same text.
  same = std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(t.panel_values[k]);
  if (!same) {
    t.panel_values[k] = value;
    t.panel_texts[k] = textrt::NumberChars(value, textrt::NumberChars::kString);
  }
  return t.panel_texts[k];
}

}  // namespace

void draw_status_screen(StatsRun& run) {
  textrt::Statements st(run.rt);
  st.set_color(kWhite, kBlack);
  st.write_text(kTitle, line_end);
  st.write_text("Line #:", line_end);
  st.write_text("Reading File:", line_end);
  st.set_color(kWhite, kBlue);
  for (std::string_view label : kPanelLabels) st.write_text(label, line_end);
  st.write_text(line_end);
  st.write_text(line_end);
  st.set_color(kWhite, kBlue);
  st.write_text(kTimeDateLabel, line_end);
  st.set_color(kWhite, kBlack);
}

void show_usage(textrt::Runtime& rt) {
  textrt::Statements st(rt);
  st.write_text("Syntax: NORVANEx CONFIGFILE", line_end);
  st.write_text("See docs.", line_end);
}

void show_count(StatsRun& run, const CountPlace& place) {
  const Single count = run.totals.*place.count;
  CountShown& shown = run.screen.counts[static_cast<std::size_t>(place.row)];
  const bool same = shown.text.shows(count);
  const std::string_view text = shown.text.text_of(count);
  show_in_place(run.rt, shown.written, same, place.row, place.column, static_cast<int>(text.size()),
                place.line_end, textrt::PlainText{text});
}

void show_date_found(StatsRun& run) { textrt::Statements(run.rt).set_cursor(23, 1); }

void show_call_counted(StatsRun& run) {
  ScreenState& screen = run.screen;
  const Text& path = run.config.node_log[static_cast<int>(run.scan.current_node) - 1];
  const bool same = screen.reading_node == run.scan.current_node;
  screen.reading_node = run.scan.current_node;
  show_in_place(run.rt, screen.reading_file, same, 3, 15, static_cast<int>(path.size()), false,
                path);
  show_count(run, kPlaces.total_calls);
}

void show_minutes(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  textrt::Statements st(rt);
  const CallTotals& t = run.totals;
  st.set_cursor(5, kValueColumn);
  // The quotient is part of the write: over no calls it fails, and nothing
  // is written.
  st.step([&] {
    Single average = textrt::store(textrt::divide(t.minutes_total, t.total_calls));
    rt.write_text(textrt::PlainText{textrt::NumberChars(average, textrt::NumberChars::kString)},
                  "     ");
  });
  show_count(run, kPlaces.minutes_total);
}

void show_speed_counters(StatsRun& run) {
  for (const CountPlace* place :
       {&kPlaces.calls_300, &kPlaces.calls_1200, &kPlaces.calls_2400, &kPlaces.calls_9600}) {
    show_count(run, *place);
  }
}

void show_node_calls(StatsRun& run) {
  textrt::Statements st(run.rt);
  const auto& n = run.totals.node_calls;
  auto& texts = run.screen.node_calls;
  const std::string_view n1 = texts[0].text_of(n[0]);
  const std::string_view n2 = texts[1].text_of(n[1]);
  const std::string_view n3 = texts[2].text_of(n[2]);
  // Items that all fit in the row from column 28, none with a line end, go
  // where their text joined goes: written as one, when the console shows it.
  const std::string_view parts[] = {"1:", n1, "  2:", n2, "  3:", n3, "  "};
  std::size_t length = 0;
  for (std::string_view part : parts) length += part.size();
  if (run.rt.console().cleared() && length <= textrt::kColumns + 1 - 28) {
    char row[textrt::kColumns];
    char* at = row;
    for (std::string_view part : parts) {
      std::memcpy(at, part.data(), part.size());
      at += part.size();
    }
    show_at(st, 17, 28, textrt::PlainText{std::string_view(row, length)});
    return;
  }
  show_at(st, 17, 28, "1:", textrt::PlainText{n1}, "  ", "2:", textrt::PlainText{n2}, "  ",
          "3:", textrt::PlainText{n3}, "  ");
}

void show_door_seen(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  textrt::Statements st(rt);
  st.set_cursor(14, 46);
  // The name and nine blanks, cut to 8: a name near the text limit cannot
  // take the padding, and the write fails.
  st.step([&] {
    const std::string_view name = run.doors.door_seen;
    if (name.size() + 9 > textrt::kMaxTextLength) textrt::raise_error(textrt::kIllegalFunctionCall);
    char cut[8];
    const std::size_t kept = std::min<std::size_t>(name.size(), sizeof cut);
    std::memcpy(cut, name.data(), kept);
    std::memset(cut + kept, ' ', sizeof cut - kept);
    rt.write_text(std::string_view(cut, sizeof cut));
  });
}

void show_call_time(StatsRun& run) {
  std::string_view line = run.scan.log_line;
  textrt::Statements(run.rt).write_text(run.hours.call_time, "   ", line.substr(0, 8), line_end);
}

void place_transfer_line(StatsRun& run) { textrt::Statements(run.rt).set_cursor(20, 41); }

void show_transfer_line(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  textrt::Statements st(rt);
  st.set_color(kYellow, kBlack);
  st.step([&] {
    // The line and 20 blanks, cut to 78, built in a buffer kept for the run.
    const Text& line = run.scan.log_line;
    if (line.size() + 20 > textrt::kMaxTextLength)
      textrt::raise_error(textrt::kIllegalFunctionCall);
    Text& shown = run.scan.transfer_shown;
    shown.assign(line, 0, 78);
    shown.append(std::min<std::size_t>(20, 78 - shown.size()), ' ');
    rt.write_text(shown, line_end);
  });
  st.set_color(kWhite, kBlack);
}

void show_transfer_panel(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  textrt::Statements st(rt);
  TransferState& t = run.transfers;
  textrt::Console& console = rt.console();
  RowsLeftOut left;
  // The title in the colours of the moment.
  PlaceWritten& title = t.panel_rows[0];
  if (row_holds(console, title, 8, same_colors(console, title))) {
    left.add(8, 2, 2, false);  // cursor, title
  } else {
    st.set_cursor(8, kPanelColumn);
    st.write_text("- Zmodem/Puma Status -", line_end);
    note_row(console, title, 8);
  }
  const bool same_rate = t.rate_text == t.panel_rate_text;
  if (!same_rate) t.panel_rate_text = t.rate_text;
  panel_row(st, t, left, same_rate, 9, " Reading  -", " ", t.rate_text);
  // Below the rate just read, each class's maximum and average, a gap row
  // of blanks between classes.
  for (std::size_t k = 0; k < kRateClassCount; ++k) {
    const RateClass& c = kRateClasses[k];
    if (k > 0) panel_row(st, t, left, true, c.panel_row - 1, kPanelGap);
    bool same = false;
    std::string_view max = panel_text(t, 2 * k, t.rates[k].max, same);
    panel_row(st, t, left, same, c.panel_row, c.label, max, std::string_view(" cps max"));
    std::string_view average = panel_text(t, 2 * k + 1, t.rates[k].average, same);
    panel_row(st, t, left, same, c.panel_row + 1, c.label, average, c.panel_average_unit);
  }
  left.finish(rt);
}

void show_error_count(StatsRun& run) {
  textrt::Statements st(run.rt);
  // The count stays far below the Single range: its sum cannot fail.
  show_at(st, 22, 1, "Errors: ", textrt::store(run.error_count + 1.0));
  st.set_cursor(23, 40);
}

void show_abort(StatsRun& run) {
  textrt::Statements(run.rt).write_text(" To many errors, aborting program.", line_end);
  show_usage(run.rt);
}

}  // namespace norvane
