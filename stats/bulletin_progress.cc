#include "stats/bulletin_progress.h"

#include <string_view>

namespace norvane {

namespace {
constexpr std::string_view kAfterPath = "                                           ";  // 43 blanks
static_assert(kAfterPath.size() == 43);
}  // namespace

void show_bulletin_start(StatsRun& run, const Text& path) {
  textrt::Runtime& rt = run.rt;
  rt.step([&] { rt.set_cursor(24, 1); });
  rt.step([&] { rt.write_text("Writing ", path, kAfterPath); });
  rt.step([&] { rt.set_cursor(24, 21); });
}

void show_progress_dot(StatsRun& run) { run.rt.write_text("."); }

}  // namespace norvane
