// Every count of a finished run as one JSON document, for other programs to
// read: the listing's dates and counts, the hours, the doors, the transfer
// classes, the nodes, the errors, the exit status and the bulletins written;
// with the call lists on, the lists too (`call_lists`).
// The keys are listed in the manual page; `format` changes when they do.
#pragma once

#include <string>
#include <vector>

#include "stats/run_state.h"

namespace norvane {

inline constexpr int kJsonFormat = 1;

// An output of the run other than the JSON: which option, its folder, the
// files it was to write there, and whether they were put in place.
struct OutputRecord {
  std::string option;  // "--html", "--png"
  std::string path;
  std::vector<std::string> files;
  bool written = false;
};

// What the document tells beside the run's counts.
struct JsonContext {
  std::string generated_at;  // ISO 8601 with the zone; empty leaves it out
  std::vector<OutputRecord> outputs;
};

// The document, two-blank indented and ended by a line end. Whole values are
// JSON integers, other Singles the shortest decimal that reads back as the
// same Single. Texts (names, dates, paths) are code page 437 bytes: the
// control bytes 0..31 stay those code points, which JSON writes as \u escapes,
// every other byte becomes its code page 437 glyph in UTF-8.
std::string json_report(const StatsRun& run, int exit_status,
                        const JsonContext& context = JsonContext());

// Writes the document to a temporary file in the folder of `file` and renames
// it to `file`, so a reader sees the old file or the whole new one. Returns an
// empty text, or the reason it could not be written.
std::string write_json_report(const StatsRun& run, int exit_status, const std::string& file,
                              const JsonContext& context = JsonContext());

// "yyyy-mm-ddThh:mm:ss+hh:mm": `reading` as a local time of the zone the
// process has (TZ), with that zone's offset then.
std::string iso_timestamp(const textrt::ClockReading& reading);

}  // namespace norvane
