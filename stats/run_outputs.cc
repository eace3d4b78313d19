#include "stats/run_outputs.h"

#include <filesystem>
#include <string_view>

#include "stats/bulletin_kinds.h"
#include "stats/call_lists.h"
#include "stats/json_report.h"

namespace norvane {

namespace {

// The last part of a DOS or host name: after its last \ or /, or after the
// drive of a name like C:BLT5G.
std::string last_part(std::string_view name) {
  std::size_t cut = name.find_last_of("\\/");
  if (cut == std::string_view::npos && name.size() >= 2 && name[1] == ':') cut = 1;
  return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

}  // namespace

std::vector<AnsiBulletin> ansi_bulletins_written(const StatsRun& run) {
  std::vector<AnsiBulletin> bulletins;
  for (const WrittenBulletin& b : run.bulletin.written) {
    if (b.copy != 1 || !bulletin_kind_row(b.kind).web_copies) continue;
    try {
      bulletins.push_back({textrt::resolve_path(b.path, run.rt.environment()), last_part(b.path)});
    } catch (const textrt::RuntimeError&) {
      // A name the run opened resolves again; should it not, it gets no copy.
    }
  }
  return bulletins;
}

int write_run_outputs(const StatsRun& run, int status, const RunOutputs& outputs,
                      std::FILE* messages) {
  bool failed = false;
  auto check = [&](const std::string& what, const std::string& reason) {
    if (reason.empty()) return;
    std::fprintf(messages, "norvane: %s: %s\n", what.c_str(), reason.c_str());
    std::fflush(messages);
    failed = true;
  };
  if (!outputs.html_dir.empty() || !outputs.png_dir.empty()) {
    const std::vector<AnsiBulletin> bulletins = ansi_bulletins_written(run);
    if (!outputs.html_dir.empty()) {
      check("--html " + outputs.html_dir,
            write_html_copies(bulletins, outputs.html_dir, run.rt.today_text()));
    }
    if (!outputs.png_dir.empty()) {
      check("--png " + outputs.png_dir, write_png_copies(bulletins, outputs.png_dir));
    }
  }
  if (run.calls != nullptr && !run.calls->lines_path.empty()) {
    CallRun& calls = *run.calls;
    std::string reason = calls.lines_error;
    if (reason.empty() && run.rt.was_read(calls.lines_path)) {
      calls.lines.abandon();
      reason = "a file the run read, left as it is";
    }
    if (reason.empty()) reason = calls.lines.commit();
    check("--calls " + calls.lines_path, reason);
  }
  if (!outputs.json_file.empty()) {
    check("--json " + outputs.json_file, run.rt.was_read(outputs.json_file)
                                             ? "a file the run read, left as it is"
                                             : write_json_report(run, status, outputs.json_file));
  }
  return failed && status == textrt::kExitNormal ? kExitOutputFailed : status;
}

}  // namespace norvane
