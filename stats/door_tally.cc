#include "stats/door_tally.h"

#include "stats/status_screen.h"

namespace norvane {

void tally_door(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  const Text& line = run.scan.log_line;
  DoorTable& doors = run.doors;
  int x = 0;
  int y = 0;
  bool excluded = false;
  rt.step([&] {
    x = textrt::text_find(line, " (");
    y = textrt::text_find(line, ") ");
  });
  rt.step([&] { doors.door_seen = textrt::text_mid(line, x + 2, y - x - 2); });
  rt.step([&] {
    if (textrt::text_equal(doors.door_seen, run.config.excluded_door)) {
      run.totals.doors_entered += -1;
      excluded = true;
    }
  });
  if (excluded) return;
  show_door_seen(run);
  bool listed = false;
  rt.step([&] {
    for (int d = 1; d <= kMaxDoors && !listed; ++d) {
      if (textrt::text_equal(doors.door_names[d - 1], doors.door_seen)) {
        doors.door_uses[d - 1] += 1;
        listed = true;
      }
    }
  });
  if (listed) return;
  rt.step([&] { rt.write_file(kErrorFile, doors.door_seen, textrt::line_end); });
}

}  // namespace norvane
