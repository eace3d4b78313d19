#include "stats/run_outputs.h"

#include <filesystem>
#include <string_view>

#include "stats/bulletin_kinds.h"
#include "stats/call_lists.h"
#include "stats/json_report.h"
#include "stats/output_files.h"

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
    // A name the run opened resolves again; should it not, it gets no copy.
    std::string host;
    if (textrt::lookup_path(b.path, run.rt.environment(), host) == 0) {
      bulletins.push_back({std::move(host), last_part(b.path)});
    }
  }
  return bulletins;
}

namespace {

// A file an option is to write, and how it is named in a message: "--json
// FILE", "--html DIR: DIR/NAME.html".
struct PlannedFile {
  std::string what;
  std::string path;
};

// Where a file put in place at `path` lands: its folder as reached (absolute,
// links followed) and its own name, which a rename replaces, link or not;
// two spellings of one place compare equal.
std::string place_of(const std::string& path) {
  const std::filesystem::path given(path);
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::weakly_canonical(
      given.has_parent_path() ? given.parent_path() : std::filesystem::path("."), ec);
  if (ec) folder = std::filesystem::absolute(given.parent_path(), ec).lexically_normal();
  return (folder / given.filename()).string();
}

std::vector<PlannedFile> planned_files(const std::vector<AnsiBulletin>& bulletins,
                                       const RunOutputs& outputs) {
  std::vector<PlannedFile> planned;
  const std::vector<std::string> names = copy_names(bulletins);
  auto plan = [&](const std::string& option, const std::string& dir, const std::string& name,
                  const char* suffix) {
    std::string bad_name;  // reported when the copies are written
    const std::string path = output_path(dir, name, suffix, bad_name);
    if (bad_name.empty()) planned.push_back({option + ": " + path, path});
  };
  if (!outputs.html_dir.empty()) {
    for (const std::string& name : names) {
      plan("--html " + outputs.html_dir, outputs.html_dir, name, ".html");
    }
    plan("--html " + outputs.html_dir, outputs.html_dir, "index", ".html");
  }
  if (!outputs.png_dir.empty()) {
    for (const std::string& name : names)
      plan("--png " + outputs.png_dir, outputs.png_dir, name, ".png");
  }
  if (!outputs.calls_file.empty())
    planned.push_back({"--calls " + outputs.calls_file, outputs.calls_file});
  if (!outputs.json_file.empty())
    planned.push_back({"--json " + outputs.json_file, outputs.json_file});
  return planned;
}

// Reports each planned file that is a file of the run (by device and inode)
// or that another planned file shares (by path); true when there is none.
bool planned_files_free(const StatsRun& run, const std::vector<PlannedFile>& planned,
                        std::FILE* messages) {
  bool free = true;
  std::vector<std::string> places;
  for (const PlannedFile& p : planned) places.push_back(place_of(p.path));
  for (std::size_t i = 0; i < planned.size(); ++i) {
    std::string reason;
    if (run.rt.is_run_file(planned[i].path)) reason = "a file this run reads or writes";
    for (std::size_t j = 0; j < i && reason.empty(); ++j) {
      if (places[j] == places[i]) reason = "also written by " + planned[j].what;
    }
    if (reason.empty()) continue;
    std::fprintf(messages, "norvane: %s: %s; no output written\n", planned[i].what.c_str(),
                 reason.c_str());
    free = false;
  }
  std::fflush(messages);
  return free;
}

}  // namespace

int write_run_outputs(const StatsRun& run, int status, const RunOutputs& outputs,
                      std::FILE* messages) {
  bool failed = false;
  auto check = [&](const std::string& what, const std::string& reason) {
    if (reason.empty()) return;
    std::fprintf(messages, "norvane: %s: %s\n", what.c_str(), reason.c_str());
    std::fflush(messages);
    failed = true;
  };
  std::vector<AnsiBulletin> bulletins;
  if (!outputs.html_dir.empty() || !outputs.png_dir.empty())
    bulletins = ansi_bulletins_written(run);
  if (!planned_files_free(run, planned_files(bulletins, outputs), messages)) {
    return status == textrt::kExitNormal ? kExitOutputOnRunFile : status;
  }
  const textrt::FileMaker& files = run.rt.file_maker();
  if (!outputs.html_dir.empty()) {
    check("--html " + outputs.html_dir,
          write_html_copies(bulletins, outputs.html_dir, run.rt.today_text(), files));
  }
  if (!outputs.png_dir.empty()) {
    check("--png " + outputs.png_dir, write_png_copies(bulletins, outputs.png_dir, files));
  }
  if (run.calls != nullptr && !run.calls->lines_path.empty()) {
    CallRun& calls = *run.calls;
    check("--calls " + calls.lines_path,
          calls.lines_error.empty() ? calls.lines.commit() : calls.lines_error);
  }
  if (!outputs.json_file.empty()) {
    check("--json " + outputs.json_file, write_json_report(run, status, outputs.json_file));
  }
  return failed && status == textrt::kExitNormal ? kExitOutputFailed : status;
}

}  // namespace norvane
