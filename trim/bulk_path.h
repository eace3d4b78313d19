// kesti's bulk path. Lines that reading and writing leave byte for byte the
// same (plain lines, textrt/plain_lines.h) go from the log's buffer to the
// archive-part file and the new log without the per-line program; every
// other line is left to it. The per-line program calls the path at the named
// points below, chosen once at the start of the run; the path that takes no
// line leaves the program alone with its tables.
//
// Every file gets the bytes, and the screen at each look of a presenter and
// at the end is one the per-line program shows: the status rows are written
// only when something can see them (an error, an ending, a line left to the
// per-line program, the end of the log's buffer), and while the trim defers
// its write-outs the presenter looks only after a write-out succeeded.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "textrt/statements.h"
#include "trim/line_store.h"
#include "trim/trim_run.h"

namespace kesti {

class BulkPath {
 public:
  virtual ~BulkPath() = default;

  // Where the scan keeps its held lines and the trim its copy lines.
  virtual LineStore& held_lines() = 0;
  virtual LineStore& copy_lines() = 0;

  // Before the scan reads a line: the passes of the plain lines at the log's
  // read position, as the per-line program makes them. Returns the ending a
  // date line decided, if one did.
  virtual std::optional<Ending> scan_plain_lines(textrt::Statements& st, TrimRun& run) = 0;

  // At the trim's start, after the trim-point line is written.
  virtual void start_copy() = 0;
  // Before the trim reads a line: the plain lines at the log's read position,
  // batch after batch.
  virtual void copy_plain_lines(textrt::Statements& st, TrimRun& run) = 0;
  // The length "Reading:" shows for the batch about to be written: the new
  // log's length once its buffer is written out.
  virtual int32_t new_log_length(textrt::Runtime& rt) = 0;
  // After the last batch, before the files are closed.
  virtual void end_copy(textrt::Statements& st) = 0;
};

// The bulk path; with `bulk` false, the path that takes no line and keeps the
// lines in tables.
std::unique_ptr<BulkPath> make_bulk_path(textrt::Runtime& rt, bool bulk);

}  // namespace kesti
