#include "stats/bulletin_writer.h"

namespace norvane {

void set_plain_style(StatsRun& run) {
  run.bulletin.style = BulletinStyle{};
  run.bulletin.style.clear = Text(1, '\f');
}

void set_ansi_style(StatsRun& run) { run.bulletin.style = BulletinStyle{}; }

void write_bulletin(StatsRun& run, Single kind, const Text& file_name) {
  (void)run;
  (void)kind;
  (void)file_name;
}

}  // namespace norvane
