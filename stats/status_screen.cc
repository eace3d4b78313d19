#include "stats/status_screen.h"

#include <algorithm>
#include <cmath>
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

// The transfer panel's rows are left out when they would change nothing:
// the row holds what the panel last wrote there (no change to the panel's
// cells since, the write stayed in its row), and the text and colours are the same
// again. The cursor and colours the statements would leave are set, and the
// statements counted as made.
uint64_t panel_changed(const textrt::Console& console, int row) {
  return console.span_changed(row, kPanelColumn, textrt::kColumns + 1 - kPanelColumn);
}

bool row_holds(textrt::Console& console, const PanelRowWritten& last, int row, bool same) {
  return same && last.stayed && console.cleared() &&
         last.row_changed == panel_changed(console, row);
}

void skip_row(textrt::Runtime& rt, int row, uint32_t steps, uint32_t console_statements) {
  rt.console().set_cursor(row + 1, 1);
  rt.statements_left_out(steps, console_statements);
}

void note_row(textrt::Console& console, PanelRowWritten& last, int row) {
  last.stayed = row < textrt::kScrollRows && console.row() == row + 1 && console.column() == 1;
  last.row_changed = panel_changed(console, row);
}

// One row of the transfer panel: the label on blue, the value on black.
// `same`: the value is the one of the panel's last write.
template <class... Items>
void panel_row(textrt::Statements& st, TransferState& t, bool same, int row, std::string_view label,
               const Items&... value) {
  textrt::Runtime& rt = st.runtime();
  PanelRowWritten& last = t.panel_rows[static_cast<std::size_t>(row - 8)];
  if (row_holds(rt.console(), last, row, same)) {
    rt.console().set_color(kWhite, kBlack);
    skip_row(rt, row, 5, 3);  // cursor, colour, label, colour, value
    return;
  }
  st.set_cursor(row, kPanelColumn);
  st.set_color(kWhite, kBlue);
  st.write_text(label);
  st.set_color(kWhite, kBlack);
  st.write_text(value..., line_end);
  note_row(rt.console(), last, row);
}

// The panel's form of a figure, formatted only when it changed; `same` is
// set false when it did.
std::string_view panel_text(TransferState& t, std::size_t k, Single value, bool& same) {
  same = value == t.panel_values[k] && std::signbit(value) == std::signbit(t.panel_values[k]);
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
  textrt::Statements st(run.rt);
  const Single count = run.totals.*place.count;
  if (place.line_end) {
    show_at(st, place.row, place.column, count, line_end);
  } else {
    show_at(st, place.row, place.column, count);
  }
}

void show_lines_read(StatsRun& run) {
  textrt::Statements st(run.rt);
  ScanState& s = run.scan;
  show_at(st, 2, 8, textrt::PlainText{s.lines_read_text.text_of(s.lines_read)});
}

void show_date_found(StatsRun& run) { textrt::Statements(run.rt).set_cursor(23, 1); }

void show_call_counted(StatsRun& run) {
  textrt::Statements st(run.rt);
  show_at(st, 3, 15, run.config.node_log[static_cast<int>(run.scan.current_node) - 1]);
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
    rt.write_text(number_string(average), "     ");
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
  show_at(st, 17, 28, "1:", n[0], "  ", "2:", n[1], "  ", "3:", n[2], "  ");
}

void show_door_seen(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  textrt::Statements st(rt);
  st.set_cursor(14, 46);
  // A name near the text limit cannot take the padding: the write fails.
  st.step([&] {
    rt.write_text(textrt::text_left(textrt::text_join(run.doors.door_seen, "         "), 8));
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
  // The title in the colours of the moment.
  PanelRowWritten& title = t.panel_rows[0];
  if (row_holds(
          console, title, 8,
          title.foreground == console.foreground() && title.background == console.background())) {
    skip_row(rt, 8, 2, 2);  // cursor, title
  } else {
    st.set_cursor(8, kPanelColumn);
    st.write_text("- Zmodem/Puma Status -", line_end);
    note_row(console, title, 8);
    title.foreground = console.foreground();
    title.background = console.background();
  }
  const bool same_rate = t.rate_text == t.panel_rate_text;
  if (!same_rate) t.panel_rate_text = t.rate_text;
  panel_row(st, t, same_rate, 9, " Reading  -", " ", t.rate_text);
  // Below the rate just read, each class's maximum and average, a gap row
  // of blanks between classes.
  for (std::size_t k = 0; k < kRateClassCount; ++k) {
    const RateClass& c = kRateClasses[k];
    if (k > 0) panel_row(st, t, true, c.panel_row - 1, kPanelGap);
    bool same = false;
    std::string_view max = panel_text(t, 2 * k, t.rates[k].max, same);
    panel_row(st, t, same, c.panel_row, c.label, max, " cps max");
    std::string_view average = panel_text(t, 2 * k + 1, t.rates[k].average, same);
    panel_row(st, t, same, c.panel_row + 1, c.label, average, c.panel_average_unit);
  }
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
