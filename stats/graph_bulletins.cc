#include "stats/graph_bulletins.h"

#include <algorithm>

#include "stats/bar_graph.h"
#include "textrt/statements.h"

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
  textrt::Statements st(run.rt);
  BulletinState& b = run.bulletin;
  const BulletinStyle& s = b.style;
  // A door name near the text limit cannot take the padding: no label.
  Text label;
  st.let(label, [&] {
    return b.bulletin_kind == HourGraph
               ? textrt::text_right(label_source, 2)
               : textrt::text_left(textrt::text_join(label_source, "     "), 6);
  });
  if (column_break) st.write_file(kBulletinFile, s.column_top);
  const Text& indent = second_column ? s.column_indent : Text();
  const bool red = b.row_colour_toggle == 1;
  b.row_colour_toggle = red ? 0 : 1;
  st.write_file(kBulletinFile, indent, s.white, label, " ", red ? s.red : s.yellow);
  // A count never exceeds 2^24: ten times it stays in range.
  set_bar_row(b, textrt::store(static_cast<double>(count) * 10), count);
  draw_bar(run);
}

}  // namespace

void write_graph_body(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  textrt::Statements st(rt);
  BulletinState& b = run.bulletin;
  const BulletinStyle& s = b.style;
  const bool hours = b.bulletin_kind == HourGraph;
  // The header and the graph mode are one step: a failed write leaves the
  // mode as it was.
  st.step([&] {
    rt.write_file(kBulletinFile, s.poff, s.clear);
    b.graph_mode = 2;
  });
  st.write_file(kBulletinFile, s.white, hours ? kHourTitle : kDoorTitle, line_end);
  st.write_file(kBulletinFile, " ", line_end);
  if (hours) {
    for (int h = 0; h < 24; ++h) {
      write_graph_row(run, textrt::number_string(static_cast<Single>(h)), h == kFirstRightHour,
                      h >= kFirstRightHour, run.hours.hour_calls[static_cast<std::size_t>(h)]);
    }
  } else {
    const DoorTable& doors = run.doors;
    b.column_split = textrt::floor_value(doors.door_count / 2.0) + 1;
    // The table holds kMaxDoors names; a larger count never reads past it.
    const Single last = std::min(doors.door_count, static_cast<Single>(kMaxDoors));
    for (Single d = 1; d <= last; d += 1) {
      const auto slot = static_cast<std::size_t>(d) - 1;
      write_graph_row(run, doors.door_names[slot], d == b.column_split, d >= b.column_split,
                      doors.door_uses[slot]);
    }
  }
  st.write_file(kBulletinFile, " ", line_end);
}

}  // namespace norvane
