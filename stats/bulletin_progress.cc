/*
 * Shows bulletin progress on row 24: the path after "Writing ", then dots from column 21, so a
 * path of up to 12 characters stays clear of them.
 */
#include "stats/bulletin_progress.h"

#include <string_view>

#include "textrt/statements.h"

namespace norvane {

namespace {
constexpr std::string_view kAfterPath = "                                           ";  // 43 blanks
static_assert(kAfterPath.size() == 43);
}  // namespace

void show_bulletin_start(StatsRun& run, const Text& path) {
  textrt::Statements st(run.rt);
  st.set_cursor(24, 1);
  st.write_text("Writing ", path, kAfterPath);
  st.set_cursor(24, 21);
}

void show_progress_dot(StatsRun& run) { textrt::Statements(run.rt).write_text("."); }

}  // namespace norvane
