#include "stats/status_screen.h"

#include <algorithm>
#include <string_view>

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

// `number_string` of x as a write item, formatted in place.
class NumberString {
 public:
  explicit NumberString(Single x) : length_(textrt::format_number(x, text_)) {}
  operator std::string_view() const { return std::string_view(text_, length_); }

 private:
  char text_[textrt::kNumberTextMax];
  std::size_t length_;
};

// One place: the cursor, then one write statement.
template <class... Items>
void show_at(textrt::Runtime& rt, int row, int column, const Items&... items) {
  rt.step([&] { rt.set_cursor(row, column); });
  rt.step([&] { rt.write_text(items...); });
}

// One row of the transfer panel: the label on blue, the value on black.
template <class... Items>
void panel_row(textrt::Runtime& rt, int row, std::string_view label, const Items&... value) {
  rt.step([&] { rt.set_cursor(row, kPanelColumn); });
  rt.step([&] { rt.set_color(kWhite, kBlue); });
  rt.step([&] { rt.write_text(label); });
  rt.step([&] { rt.set_color(kWhite, kBlack); });
  rt.step([&] { rt.write_text(value..., line_end); });
}

}  // namespace

void draw_status_screen(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  rt.step([&] { rt.set_color(kWhite, kBlack); });
  rt.step([&] { rt.write_text(kTitle, line_end); });
  rt.step([&] { rt.write_text("Line #:", line_end); });
  rt.step([&] { rt.write_text("Reading File:", line_end); });
  rt.step([&] { rt.set_color(kWhite, kBlue); });
  for (std::string_view label : kPanelLabels) {
    rt.step([&] { rt.write_text(label, line_end); });
  }
  rt.step([&] { rt.write_text(line_end); });
  rt.step([&] { rt.write_text(line_end); });
  rt.step([&] { rt.set_color(kWhite, kBlue); });
  rt.step([&] { rt.write_text(kTimeDateLabel, line_end); });
  rt.step([&] { rt.set_color(kWhite, kBlack); });
}

void show_usage(textrt::Runtime& rt) {
  rt.step([&] { rt.write_text("Syntax: NORVANEx CONFIGFILE", line_end); });
  rt.step([&] { rt.write_text("See docs.", line_end); });
}

void show_lines_read(StatsRun& run) { show_at(run.rt, 2, 8, run.scan.lines_read); }

void show_date_found(StatsRun& run) {
  run.rt.step([&] { run.rt.set_cursor(23, 1); });
}

void show_call_counted(StatsRun& run) {
  const Text& path = run.config.node_log[static_cast<int>(run.scan.current_node) - 1];
  show_at(run.rt, 3, 15, path);
  show_at(run.rt, 4, kValueColumn, run.totals.total_calls);
}

void show_minutes(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  const CallTotals& t = run.totals;
  rt.step([&] { rt.set_cursor(5, kValueColumn); });
  rt.step([&] {
    Single average = textrt::store(textrt::divide(t.minutes_total, t.total_calls));
    rt.write_text(number_string(average), "     ");
  });
  show_at(rt, 5, 50, t.minutes_total);
}

void show_speed_counters(StatsRun& run) {
  const CallTotals& t = run.totals;
  show_at(run.rt, 6, kValueColumn, t.calls_300, line_end);
  show_at(run.rt, 7, kValueColumn, t.calls_1200, line_end);
  show_at(run.rt, 8, kValueColumn, t.calls_2400, line_end);
  show_at(run.rt, 9, kValueColumn, t.calls_9600, line_end);
}

void show_bulletins_read(StatsRun& run) {
  show_at(run.rt, 10, kValueColumn, run.totals.bulletins_read, line_end);
}

void show_ansi_selected(StatsRun& run) {
  show_at(run.rt, 11, kValueColumn, run.totals.ansi_selected, line_end);
}

void show_node_calls(StatsRun& run) {
  const auto& n = run.totals.node_calls;
  show_at(run.rt, 17, 28, "1:", n[0], "  ", "2:", n[1], "  ", "3:", n[2], "  ");
}

void show_messages_left(StatsRun& run) {
  show_at(run.rt, 12, kValueColumn, run.totals.messages_left, line_end);
}

void show_sysop_paged(StatsRun& run) {
  show_at(run.rt, 13, kValueColumn, run.totals.sysop_paged, line_end);
}

void show_doors_entered(StatsRun& run) {
  show_at(run.rt, 14, kValueColumn, run.totals.doors_entered, line_end);
}

void show_door_seen(StatsRun& run) {
  run.rt.step([&] { run.rt.set_cursor(14, 46); });
  run.rt.step([&] {
    run.rt.write_text(textrt::text_left(textrt::text_join(run.doors.door_seen, "         "), 8));
  });
}

void show_downloads(StatsRun& run) {
  show_at(run.rt, 15, kValueColumn, run.totals.downloads, line_end);
}

void show_uploads(StatsRun& run) {
  show_at(run.rt, 16, kValueColumn, run.totals.uploads, line_end);
}

void show_comments_left(StatsRun& run) {
  show_at(run.rt, 18, kValueColumn, run.totals.comments_left, line_end);
}

void show_new_users(StatsRun& run) {
  show_at(run.rt, 19, kValueColumn, run.totals.new_users, line_end);
}

void show_node_chats(StatsRun& run) { show_at(run.rt, 20, kValueColumn, run.totals.node_chats); }

void show_call_time(StatsRun& run) {
  run.rt.step([&] {
    std::string_view line = run.scan.log_line;
    run.rt.write_text(run.hours.call_time, "   ", line.substr(0, 8), line_end);
  });
}

void place_transfer_line(StatsRun& run) {
  run.rt.step([&] { run.rt.set_cursor(20, 41); });
}

void show_transfer_line(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  rt.step([&] { rt.set_color(kYellow, kBlack); });
  rt.step([&] {
    // The line and 20 blanks, cut to 78, built in a buffer kept for the run.
    const Text& line = run.scan.log_line;
    if (line.size() + 20 > textrt::kMaxTextLength)
      textrt::raise_error(textrt::kIllegalFunctionCall);
    Text& shown = run.scan.transfer_shown;
    shown.assign(line, 0, 78);
    shown.append(std::min<std::size_t>(20, 78 - shown.size()), ' ');
    rt.write_text(shown, line_end);
  });
  rt.step([&] { rt.set_color(kWhite, kBlack); });
}

void show_transfer_panel(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  const RateStats& r = run.transfers.rates;
  rt.step([&] { rt.set_cursor(8, kPanelColumn); });
  rt.step([&] { rt.write_text("- Zmodem/Puma Status -", line_end); });
  panel_row(rt, 9, " Reading  -", " ", run.transfers.rate_text);
  panel_row(rt, 10, " 1200 Baud-", NumberString(r.max_1200), " cps max");
  panel_row(rt, 11, " 1200 Baud-", NumberString(r.avg_1200), " cps avg");
  panel_row(rt, 12, kPanelGap);
  panel_row(rt, 13, " 2400 Baud-", NumberString(r.max_2400), " cps max");
  panel_row(rt, 14, " 2400 Baud-", NumberString(r.avg_2400), " cps avg");
  panel_row(rt, 15, kPanelGap);
  panel_row(rt, 16, " 9600 Baud-", NumberString(r.max_9600), " cps max");
  panel_row(rt, 17, " 9600 Baud-", NumberString(r.avg_9600), " cps avg ");
  panel_row(rt, 18, kPanelGap);
  panel_row(rt, 19, "14400 Baud-", NumberString(r.max_14400), " cps max");
  panel_row(rt, 20, "14400 Baud-", NumberString(r.avg_14400), " cps avg ");
}

void show_error_count(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  rt.step([&] { rt.set_cursor(22, 1); });
  rt.step([&] { rt.write_text("Errors: ", textrt::store(run.error_count + 1.0)); });
  rt.step([&] { rt.set_cursor(23, 40); });
}

void show_abort(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  rt.step([&] { rt.write_text(" To many errors, aborting program.", line_end); });
  show_usage(rt);
}

}  // namespace norvane
