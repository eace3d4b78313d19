#include "trim/bulk_path.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "textrt/bulk_access.h"
#include "textrt/plain_lines.h"
#include "trim/log_dating.h"
#include "trim/log_rewrite.h"
#include "trim/runtime_names.h"
#include "trim/trim_driver.h"

namespace kesti {

using textrt::BulkAccess;
using textrt::error_of;
using textrt::raise_error;

namespace {

// The path that takes no line.
class PerLineOnly final : public BulkPath {
 public:
  LineStore& held_lines() override { return held_; }
  LineStore& copy_lines() override { return copy_; }
  std::optional<Ending> scan_plain_lines(Statements&, TrimRun&) override { return std::nullopt; }
  void start_copy() override {}
  void copy_plain_lines(Statements&, TrimRun&) override {}
  int32_t new_log_length(Runtime& rt) override { return rt.file_length(kNewLogFile); }
  void end_copy(Statements&) override {}

 private:
  LineTable<kHeldCapacity> held_;
  LineTable<kCopyCapacity> copy_;
};

// The last count_days of a plain line: what it started from and what it set.
struct DayCount {
  std::array<char, 8> field{};
  std::size_t field_size = 0;  // 0: none yet (a date field has at least 6 characters)
  Single offset_before = 0;
  Single log_days = 0;
  Single today_days = 0;
  Single offset_after = 0;
};

// What the scan shows. Every undecided pass writes the status rows alike, so
// while their numbers stay the same a pass of plain lines leaves them as they
// are; the date fields of plain lines go into row5 and reach the console when
// something can see it.
struct ScanScreen {
  StatusRows rows;
  // The numbers rows 6 to 9 show, once they have been written.
  bool status_written = false;
  std::array<uint32_t, 3> status_bits{};
  // Columns 1 to 8 of row 5 as the date fields of plain lines left them, and
  // how many of them changed since row 5 was last written.
  std::array<char, 8> row5{};
  std::size_t row5_changed = 0;
  DayCount last_count;
};

// Whether `date_field` is the field of `counted`.
bool same_field(std::string_view date_field, const DayCount& counted) {
  if (date_field.size() != counted.field_size) return false;
  if (date_field.size() == counted.field.size()) {  // the usual field: one comparison
    uint64_t a;
    uint64_t b;
    std::memcpy(&a, date_field.data(), sizeof a);
    std::memcpy(&b, counted.field.data(), sizeof b);
    return a == b;
  }
  return std::memcmp(date_field.data(), counted.field.data(), date_field.size()) == 0;
}

// Adds n to a count kept as a Single, as n additions of 1 would: at once
// while every sum on the way is a whole number a Single holds exactly.
void add_ones(Single& count, std::size_t n) {
  constexpr double kExactWholeNumbers = 16777216;  // 2^24
  const double sum = double{count} + static_cast<double>(n);
  if (count >= 0 && sum <= kExactWholeNumbers) {
    count = static_cast<Single>(sum);
    return;
  }
  for (; n > 0; --n) count += 1;
}

std::array<uint32_t, 3> status_bits(const TrimRun& run) {
  return {std::bit_cast<uint32_t>(run.today_days), std::bit_cast<uint32_t>(run.log_days),
          std::bit_cast<uint32_t>(run.save_flag)};
}

void write_status_rows(Statements& st, const TrimRun& run, ScanScreen& screen) {
  screen.rows.write(st, run);
  screen.status_written = true;
  screen.status_bits = status_bits(run);
}

// Writes row 5 as the date fields of plain lines left it; the cursor ends on
// row 6, as after judge_date_line.
void show_row5(Statements& st, ScanScreen& screen) {
  if (screen.row5_changed == 0) return;
  st.set_cursor(5, 1);
  st.write_text(std::string_view(screen.row5.data(), screen.row5_changed), line_end);
  screen.row5_changed = 0;
}

// With the bulk path the trim writes the new log out when its buffer is full
// instead of at every batch, where "Reading:" takes the file's length. Until
// a write-out succeeds, each batch's length and the rows 6 and 7 it began
// with are kept: a failing write-out is then reported at the first batch
// whose length lies beyond what reached the file, with that batch's screen,
// as the per-line program would have met it.
struct DeferredBatch {
  int32_t length;                                  // shown after "Reading:"
  std::array<char, 2 * textrt::kColumns> rows6_7;  // before it was shown
};

// A batch larger than this is written as the per-line program writes it,
// after a write-out: there the buffer can fill within the batch itself.
constexpr std::size_t kLargestDeferredBatch = 32 * 1024;

// The copy lines as bytes, followed by `tail`, plain lines still in the log's
// buffer; written with the write-out deferred.
class DeferredCopy final : public LineBytes {
 public:
  explicit DeferredCopy(BulkAccess& access) : access_(access) {}

  std::string_view tail;  // set by the bulk path before a batch it fills

  void write(Statements& st, double, int) override {
    st.step([&] { write_batch(st.runtime()); });
    bytes().clear();
    tail = {};
  }

  // The length "Reading:" shows for the batch about to be written: the
  // file's length once its buffer is written out, without writing it out,
  // unless the batch is large.
  int32_t length(Runtime& rt) {
    if (failure_ != 0) raise_error(failure_);
    if (bytes().size() + tail.size() > kLargestDeferredBatch) {
      write_out(rt);
      return rt.file_length(kNewLogFile);
    }
    const textrt::OutputProgress progress = access_.output_progress(kNewLogFile);
    DeferredBatch batch;
    batch.length = static_cast<int32_t>(progress.written + progress.pending);
    for (int r = 6; r <= 7; ++r) {
      const std::string_view row = rt.console().row_bytes(r);
      std::copy(row.begin(), row.end(), batch.rows6_7.begin() + (r - 6) * textrt::kColumns);
    }
    batches_.push_back(batch);
    return batch.length;
  }

  // Writes out the new log now; a failure goes to its batch.
  void write_out(Runtime& rt) {
    if (failure_ != 0) raise_error(failure_);
    if (const int failure = error_of([&] { rt.file_length(kNewLogFile); })) {
      fail_at_batch(rt, failure);
      raise_error(failure);  // beyond every batch: this write-out's own
    }
    batches_.clear();
    access_.console_current();
  }

 private:
  // Appends the batch to the new log's buffer; a write-out of the full
  // buffer settles every batch kept, or fails at one.
  void write_batch(Runtime& rt) {
    const int64_t written = access_.output_progress(kNewLogFile).written;
    if (const int failure = error_of([&] { rt.write_file(kNewLogFile, bytes(), tail); })) {
      if (batches_.empty())
        raise_error(failure);  // a large batch, written as the per-line
                               // program does
      fail_at_batch(rt, failure);
      return;
    }
    if (access_.output_progress(kNewLogFile).written != written) {
      batches_.clear();
      access_.console_current();
    }
  }

  // A write-out of the new log failed: raised at the first deferred batch
  // whose length lies beyond what reached the file, with rows 6 and 7 as they
  // were before it and the cursor on row 6; kept for the next write-out when
  // there is none.
  void fail_at_batch(Runtime& rt, int number) {
    const int64_t written = access_.output_progress(kNewLogFile).written;
    for (const DeferredBatch& batch : batches_) {
      if (batch.length <= written) continue;
      const std::string_view rows(batch.rows6_7.data(), batch.rows6_7.size());
      rt.set_cursor(6, 1);
      rt.write_text(rows.substr(0, textrt::kColumns));
      rt.set_cursor(7, 1);
      rt.write_text(rows.substr(textrt::kColumns));
      rt.set_cursor(6, 1);
      raise_error(number);
    }
    failure_ = number;
  }

  BulkAccess& access_;
  std::vector<DeferredBatch> batches_;  // since the last write-out that succeeded
  int failure_ = 0;  // met beyond every batch's length: reported at the next write-out
};

class Bulk final : public BulkPath {
 public:
  explicit Bulk(Runtime& rt) : access_(rt), copy_(access_) {}

  LineStore& held_lines() override { return held_; }
  LineStore& copy_lines() override { return copy_; }
  std::optional<Ending> scan_plain_lines(Statements& st, TrimRun& run) override;
  void start_copy() override {
    // Until the new log is written out, the screen may show batches that a
    // failing write-out takes back: a presenter looks only after write-outs.
    access_.hold_presenter(true);
  }
  void copy_plain_lines(Statements& st, TrimRun& run) override;
  int32_t new_log_length(Runtime& rt) override { return copy_.length(rt); }
  void end_copy(Statements& st) override {
    st.step([&] { copy_.write_out(st.runtime()); });
    access_.hold_presenter(false);
  }

 private:
  // The plain lines of one visit of the log's buffer: bytes[from, next) are
  // held lines not yet in the archive-part file's buffer, and those before
  // `due` are lines the per-line program has written by now. They wait while
  // they fit the buffer, where nothing can fail or be seen: `room` is what it
  // takes before a write-out.
  struct HeldSpan {
    std::string_view bytes;
    std::size_t from = 0;
    std::size_t due = 0;
    std::size_t next = 0;
    int64_t room = 0;
  };
  // Returns true with `ending` set when the line's date decided.
  bool scan_pass(Statements& st, TrimRun& run, HeldSpan& held, std::string_view line,
                 Ending& ending);
  // The held lines up to held.next are written: appended now when they fill
  // the buffer, so that a write-out fails in this pass as the per-line
  // program's would; else they wait.
  void write_held(Runtime& rt, HeldSpan& held);
  void append_due(Runtime& rt, HeldSpan& held);
  void count_days_once(TrimRun& run, std::string_view date_field);

  BulkAccess access_;
  LineBytes held_;
  DeferredCopy copy_;
  ScanScreen screen_;
  bool scanned_ = false;  // scan_plain_lines was entered before
};

// Held lines are written from the log's buffer, and the console is brought to
// what the passes leave on it before anything can see it.
std::optional<Ending> Bulk::scan_plain_lines(Statements& st, TrimRun& run) {
  Runtime& rt = st.runtime();
  // Since the last entry the per-line program made one undecided pass, which
  // ended with the status rows.
  if (scanned_) {
    screen_.status_written = true;
    screen_.status_bits = status_bits(run);
  }
  scanned_ = true;
  std::optional<Ending> ending;
  st.step([&] {
    const std::string_view bytes = access_.unread_bytes(kLogFile);
    std::memcpy(screen_.row5.data(), rt.console().row_bytes(5).data(), screen_.row5.size());
    HeldSpan held{bytes};
    held.room = access_.output_progress(kArchivePartFile).room;
    // A line that is not a date line, does not fill the held lines and
    // follows a pass that wrote the status rows changes nothing but the
    // counts: it is counted here, and the counts go to `run` before any other
    // pass.
    std::size_t next = 0;
    std::size_t uncounted = 0;
    int held_count = whole_number(run.held_count);
    std::string_view last;
    const std::size_t taken = textrt::visit_plain_lines(bytes, [&](std::string_view line) {
      last = line;
      const std::size_t start = next;
      next += line.size() + 2;
      if (held_count < kHeldCapacity - 1 && screen_.status_written &&
          !is_date_line(line.substr(0, 8))) {
        ++held_count;
        ++uncounted;
        return true;
      }
      add_ones(run.lines_read, uncounted);
      uncounted = 0;
      run.held_count = static_cast<Single>(held_count);
      held.next = start;
      Ending decided;
      if (scan_pass(st, run, held, line, decided)) {
        ending = decided;
        return false;
      }
      held_count = static_cast<int>(run.held_count);
      return true;
    });
    add_ones(run.lines_read, uncounted);
    run.held_count = static_cast<Single>(held_count);
    append_due(rt, held);  // fits the buffer
    held_.bytes().append(bytes.substr(held.from, taken - held.from));
    access_.skip_bytes(kLogFile, taken);
    if (taken == 0) return;
    run.current_line.assign(last);
    run.date_field.assign(last.substr(0, 8));
    if (!ending) {
      show_row5(st, screen_);
      st.set_cursor(12, 1);
      access_.console_current();
    }
  });
  return ending;
}

// One pass of the scan over `line`, the plain line at held.next.
bool Bulk::scan_pass(Statements& st, TrimRun& run, HeldSpan& held, std::string_view line,
                     Ending& ending) {
  Runtime& rt = st.runtime();
  ScanScreen& screen = screen_;
  held.next += line.size() + 2;
  run.lines_read += 1;
  run.held_count += 1;
  const std::string_view date_field = line.substr(0, 8);
  const bool date_line = is_date_line(date_field);
  if (date_line || run.held_count > kHeldCapacity - 1) {
    if (const int failure = error_of([&] { write_held(rt, held); })) {
      show_row5(st, screen);
      show_writing(st);
      raise_error(failure);
    }
    run.held_count = 0;
  }
  if (!date_line) {
    if (!screen.status_written) write_status_rows(st, run, screen);
    return false;
  }
  run.date_field.assign(date_field);
  count_days_once(run, date_field);
  const std::optional<Ending> decided = decision(run);
  const bool status_changed = !screen.status_written || screen.status_bits != status_bits(run);
  if (decided || status_changed) {
    // The pass shows something new: its console statements as the per-line
    // program makes them, from the screen the pass before left.
    show_row5(st, screen);
    show_writing(st);
  }
  std::memcpy(screen.row5.data(), date_field.data(), date_field.size());
  screen.row5_changed = std::max(screen.row5_changed, date_field.size());
  if (decided) {
    show_row5(st, screen);
    ending = *decided;
    return true;
  }
  if (status_changed) {
    show_row5(st, screen);
    write_status_rows(st, run, screen);
  }
  return false;
}

void Bulk::write_held(Runtime& rt, HeldSpan& held) {
  held.due = held.next;
  const auto due_bytes = static_cast<int64_t>(held_.bytes().size() + (held.due - held.from));
  if (due_bytes <= held.room) return;
  append_due(rt, held);
  held.room = access_.output_progress(kArchivePartFile).room;
}

// Appends the lines before held.due, after the held bytes of earlier visits,
// which are due with them.
void Bulk::append_due(Runtime& rt, HeldSpan& held) {
  if (held.due == held.from) return;
  rt.write_file(kArchivePartFile, held_.bytes(),
                held.bytes.substr(held.from, held.due - held.from));
  held_.bytes().clear();
  held.from = held.due;
}

// The day numbers follow from the field and the month offset alone, and a
// log gives the same date on many lines in a row. A field counted before left
// save_flag as it was, or the scan would have ended.
void Bulk::count_days_once(TrimRun& run, std::string_view date_field) {
  DayCount& counted = screen_.last_count;
  if (same_field(date_field, counted) && run.month_offset == counted.offset_before) {
    run.log_days = counted.log_days;
    run.today_days = counted.today_days;
    run.month_offset = counted.offset_after;
    return;
  }
  std::memcpy(counted.field.data(), date_field.data(), date_field.size());
  counted.field_size = date_field.size();
  counted.offset_before = run.month_offset;
  count_days(run);
  counted.log_days = run.log_days;
  counted.today_days = run.today_days;
  counted.offset_after = run.month_offset;
}

// Plain lines straight from the log's buffer, up to the end of the batch or
// the next line that is not plain.
void Bulk::copy_plain_lines(Statements& st, TrimRun& run) {
  Runtime& rt = st.runtime();
  st.step([&] {
    for (;;) {
      const std::string_view bytes = access_.unread_bytes(kLogFile);
      const int room = kCopyCapacity + 1 - whole_number(run.copy_next);
      const textrt::PlainTake take =
          textrt::take_plain_lines(bytes, static_cast<std::size_t>(room));
      const std::size_t taken = take.bytes;
      if (taken == 0) return;
      access_.skip_bytes(kLogFile, taken);
      run.copy_next += static_cast<Single>(take.lines);
      if (run.copy_next == kCopyCapacity + 1) {
        copy_.tail = bytes.substr(0, taken);
        flush_copy_lines(rt, run);
      } else {
        copy_.bytes().append(bytes.substr(0, taken));
      }
    }
  });
}

}  // namespace

std::unique_ptr<BulkPath> make_bulk_path(Runtime& rt, bool bulk) {
  if (!bulk) return std::make_unique<PerLineOnly>();
  return std::make_unique<Bulk>(rt);
}

}  // namespace kesti
