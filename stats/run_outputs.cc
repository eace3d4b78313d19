#include "stats/run_outputs.h"

#include <filesystem>
#include <memory>
#include <string_view>

#include "outputs/output_files.h"
#include "outputs/web_folder.h"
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

std::vector<AnsiBulletin> bulletins_written(const StatsRun& run) {
  std::vector<AnsiBulletin> bulletins;
  for (const WrittenBulletin& b : run.bulletin.written) {
    if (!bulletin_kind_row(b.kind).web_copies) continue;
    // A name the run opened resolves again; should it not, it gets no copy.
    std::string host;
    if (textrt::lookup_path(b.path, run.rt.environment(), host, run.rt.host()) == 0) {
      bulletins.push_back({std::move(host), last_part(b.path), b.copy != 1});
    }
  }
  return bulletins;
}

std::vector<AnsiBulletin> ansi_bulletins_written(const StatsRun& run) {
  std::vector<AnsiBulletin> ansi;
  for (AnsiBulletin& b : bulletins_written(run)) {
    if (!b.plain) ansi.push_back(std::move(b));
  }
  return ansi;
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
// two spellings of one place compare equal. Names are taken in the host's
// working folder.
std::string place_of(textrt::Host& host, const std::string& path) {
  const std::filesystem::path given(path);
  const std::string parent =
      host.system_name(given.has_parent_path() ? given.parent_path().string() : ".");
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::weakly_canonical(parent, ec);
  if (ec) folder = std::filesystem::absolute(parent, ec).lexically_normal();
  return (folder / given.filename()).string();
}

std::vector<PlannedFile> planned_files(const std::vector<AnsiBulletin>& pages,
                                       const std::vector<AnsiBulletin>& pictures,
                                       const RunOutputs& outputs) {
  std::vector<PlannedFile> planned;
  auto plan = [&](const std::string& option, const std::string& dir, const std::string& name,
                  const char* suffix) {
    std::string bad_name;  // reported when the copies are written
    const std::string path = output_path(dir, name, suffix, bad_name);
    if (bad_name.empty()) planned.push_back({option + ": " + path, path});
  };
  if (!outputs.html_dir.empty()) {
    for (const std::string& name : copy_names(pages)) {
      plan("--html " + outputs.html_dir, outputs.html_dir, name, ".html");
    }
    plan("--html " + outputs.html_dir, outputs.html_dir, "index", ".html");
  }
  if (!outputs.png_dir.empty()) {
    for (const std::string& name : copy_names(pictures))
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
  for (const PlannedFile& p : planned) places.push_back(place_of(run.rt.host(), p.path));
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

// The file names an output writes in its folder.
std::vector<std::string> file_names(const std::vector<AnsiBulletin>& bulletins, const char* suffix,
                                    bool index) {
  std::vector<std::string> files;
  for (const std::string& name : copy_names(bulletins)) files.push_back(name + suffix);
  if (index) files.push_back(std::string("index") + suffix);
  return files;
}

// The pages and pictures as one set: both folders (one, when both options
// name the same) filled beside their places, then put in place, pictures
// first, only when every file of both was made. Records in `records` what
// was written; true when all was.
bool write_web_set(const StatsRun& run, const RunOutputs& outputs,
                   const std::vector<AnsiBulletin>& pages,
                   const std::vector<AnsiBulletin>& pictures, WebPageSet& set,
                   std::vector<OutputRecord>& records, std::FILE* messages) {
  const textrt::FileMaker& files = run.rt.file_maker();
  const bool html = !outputs.html_dir.empty();
  const bool png = !outputs.png_dir.empty();
  const bool shared =
      html && png &&
      place_of(run.rt.host(), outputs.html_dir) == place_of(run.rt.host(), outputs.png_dir);
  std::unique_ptr<WebFolder> html_folder;
  std::unique_ptr<WebFolder> png_folder;
  if (png) {
    records.push_back({"--png", outputs.png_dir, file_names(pictures, ".png", false), false});
    png_folder = std::make_unique<WebFolder>(files, outputs.png_dir);
  }
  if (html) {
    records.push_back({"--html", outputs.html_dir, file_names(pages, ".html", true), false});
    if (!shared) html_folder = std::make_unique<WebFolder>(files, outputs.html_dir);
  }
  WebFolder* html_place = shared ? png_folder.get() : html_folder.get();
  bool ok = true;
  std::string reported;  // the output whose failure was reported
  auto report = [&](const std::string& what, const std::string& reason) {
    if (reason.empty()) return;
    std::fprintf(messages, "norvane: %s: %s\n", what.c_str(), reason.c_str());
    ok = false;
    reported = what;
  };
  const std::string png_what = "--png " + outputs.png_dir;
  const std::string html_what = "--html " + outputs.html_dir;
  if (png) report(png_what, png_folder->begin());
  if (html && !shared && ok) report(html_what, html_folder->begin());
  if (png && ok) {
    report(png_what, png_folder->as_final(write_png_copies(pictures, png_folder->folder(), files)));
  }
  if (html && ok) {
    if (png) {
      const std::vector<std::string> names = copy_names(pictures);
      std::size_t next = 0;
      for (const AnsiBulletin& b : pages) {
        set.picture_links.push_back(
            b.plain || next >= names.size()
                ? ""
                : relative_link(run.rt.host(), outputs.html_dir,
                                (std::filesystem::path(outputs.png_dir) / (names[next++] + ".png"))
                                    .string()));
      }
    }
    set.bulletins = pages;
    report(html_what, html_place->as_final(write_html_copies(set, html_place->folder(), files)));
  }
  if (ok && png) report(png_what, png_folder->finish());
  if (ok && html_folder) report(html_what, html_folder->finish());
  if (ok && png) report(png_what, png_folder->put_in_place());
  if (ok && png) records[0].written = true;
  if (ok && html_folder) report(html_what, html_folder->put_in_place());
  if (ok && html) records.back().written = true;
  if (!ok) {
    // The other output of the set is not written either.
    for (const OutputRecord& r : records) {
      if (!r.written && r.option + " " + r.path != reported) {
        std::fprintf(messages, "norvane: %s %s: not written; the last set there is as it was\n",
                     r.option.c_str(), r.path.c_str());
      }
    }
  }
  std::fflush(messages);
  return ok;
}

}  // namespace

int write_run_outputs(const StatsRun& run, int status, const RunOutputs& outputs,
                      std::FILE* messages) {
  bool failed = false;
  // A run that ended inside a log still writes the calls read to its end.
  if (run.calls != nullptr) run.calls->reader.hand_over();
  std::vector<AnsiBulletin> pages;
  std::vector<AnsiBulletin> pictures;
  if (!outputs.html_dir.empty() || !outputs.png_dir.empty()) {
    pages = bulletins_written(run);
    for (const AnsiBulletin& b : pages) {
      if (!b.plain) pictures.push_back(b);
    }
  }
  if (!planned_files_free(run, planned_files(pages, pictures, outputs), messages)) {
    return status == textrt::kExitNormal ? kExitOutputOnRunFile : status;
  }
  const textrt::ClockReading now = run.rt.clock_reading();
  JsonContext context;
  context.generated_at = iso_timestamp(now);
  if (!outputs.html_dir.empty() || !outputs.png_dir.empty()) {
    WebPageSet set;
    set.board_name = outputs.board_name;
    set.run_date = textrt::format_today(now);
    set.run_time = textrt::format_time(now);
    set.generated_at = context.generated_at;
    if (!outputs.json_file.empty() && !outputs.html_dir.empty()) {
      set.json_link = relative_link(run.rt.host(), outputs.html_dir, outputs.json_file);
    }
    failed = !write_web_set(run, outputs, pages, pictures, set, context.outputs, messages);
  }
  auto check = [&](const std::string& what, const std::string& reason) {
    if (reason.empty()) return true;
    std::fprintf(messages, "norvane: %s: %s\n", what.c_str(), reason.c_str());
    std::fflush(messages);
    failed = true;
    return false;
  };
  if (run.calls != nullptr && !run.calls->lines_path.empty()) {
    CallRun& calls = *run.calls;
    const bool written =
        check("--calls " + calls.lines_path,
              calls.lines_error.empty() ? calls.lines.commit() : calls.lines_error);
    context.outputs.push_back({"--calls",
                               calls.lines_path,
                               {std::filesystem::path(calls.lines_path).filename().string()},
                               written});
  }
  if (!outputs.json_file.empty()) {
    check("--json " + outputs.json_file,
          write_json_report(run, status, outputs.json_file, context));
  }
  return failed && status == textrt::kExitNormal ? kExitOutputFailed : status;
}

}  // namespace norvane
