/*
 * Turns a door line of the callers log into one more use of a listed door, working wholly on the
 * state shared in StatsRun.
 */
#include "stats/door_tally.h"

#include "stats/status_screen.h"
#include "textrt/statements.h"

namespace norvane {

void tally_door(StatsRun& run) {
  textrt::Statements st(run.rt);
  const Text& line = run.scan.log_line;
  DoorTable& doors = run.doors;
  // With " (" at 10 and ") " at 16 the name starts at 12 and is 16 - 10 - 2 = 4 bytes long.
  const int x = textrt::text_find(line, " (");
  const int y = textrt::text_find(line, ") ");
  // A ") " before " (" gives a negative length: the previous name stays.
  st.let(doors.door_seen, [&] { return textrt::text_mid(line, x + 2, y - x - 2); });
  if (textrt::text_equal(doors.door_seen, run.config.excluded_door)) {
    run.totals.doors_entered += -1;
    return;
  }
  show_door_seen(run);
  for (int d = 1; d <= kMaxDoors; ++d) {
    if (textrt::text_equal(doors.door_names[d - 1], doors.door_seen)) {
      doors.door_uses[d - 1] += 1;
      return;
    }
  }
  st.write_file(kErrorFile, doors.door_seen, textrt::line_end);
}

}  // namespace norvane
