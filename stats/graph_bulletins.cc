#include "stats/graph_bulletins.h"

#include <algorithm>

#include "stats/bar_graph.h"

namespace norvane {

namespace {

using textrt::line_end;

constexpr char kHourTitle[] = "                               Calls by the Hour";
constexpr char kDoorTitle[] = "                                   Door Usage   ";
constexpr int kFirstRightHour = 12;

// Writes one row: its start (indent, white, label, blank, colour), then the
// bar and count. `column_break` puts the second column's top before the row;
// rows of the `second_column` begin with its indent.
void write_graph_row(StatsRun& run, const Text& label_source, bool column_break, bool second_column,
                     Single count) {
  textrt::Runtime& rt = run.rt;
  BulletinState& b = run.bulletin;
  const BulletinStyle& s = b.style;
  Text label;
  Text colour;
  rt.step([&] {
    if (b.bulletin_kind == Single{HourGraph}) {
      label = textrt::text_right(label_source, 2);
    } else {
      label = textrt::text_left(textrt::text_join(label_source, "     "), 6);
    }
  });
  rt.step([&] {
    if (column_break) rt.write_file(kBulletinFile, s.column_top);
  });
  const Text& indent = second_column ? s.column_indent : Text();
  rt.step([&] {
    if (b.row_colour_toggle == 1) {
      colour = s.red;
      b.row_colour_toggle = 0;
    } else if (b.row_colour_toggle == 0) {
      colour = s.yellow;
      b.row_colour_toggle = 1;
    }
  });
  rt.step([&] { rt.write_file(kBulletinFile, indent, s.white, label, " ", colour); });
  rt.step([&] {
    b.bar_value = textrt::store(static_cast<double>(count) * 10);
    b.graph_count = count;
  });
  draw_bar(run);
}

}  // namespace

void write_graph_body(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  BulletinState& b = run.bulletin;
  const BulletinStyle& s = b.style;
  const bool hours = b.bulletin_kind == Single{HourGraph};
  rt.step([&] {
    rt.write_file(kBulletinFile, s.poff, s.clear);
    b.graph_mode = 2;
  });
  rt.step(
      [&] { rt.write_file(kBulletinFile, s.white, hours ? kHourTitle : kDoorTitle, line_end); });
  rt.step([&] { rt.write_file(kBulletinFile, " ", line_end); });
  if (hours) {
    for (int h = 0; h < 24; ++h) {
      write_graph_row(run, textrt::number_string(static_cast<Single>(h)), h == kFirstRightHour,
                      h >= kFirstRightHour, run.hours.hour_calls[static_cast<std::size_t>(h)]);
    }
  } else {
    const DoorTable& doors = run.doors;
    rt.step([&] { b.column_split = textrt::floor_value(doors.door_count / 2.0) + 1; });
    // The table holds kMaxDoors names; a larger count never reads past it.
    const Single last = std::min(doors.door_count, static_cast<Single>(kMaxDoors));
    for (Single d = 1; d <= last; d += 1) {
      const auto slot = static_cast<std::size_t>(d) - 1;
      write_graph_row(run, doors.door_names[slot], d == b.column_split, d >= b.column_split,
                      doors.door_uses[slot]);
    }
  }
  rt.step([&] { rt.write_file(kBulletinFile, " ", line_end); });
}

}  // namespace norvane
