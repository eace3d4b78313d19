// Synthetic callers logs of one node, as the board writes them.
//
// Deterministic by seed: the same options give the same bytes on every host.
// Calls are spread over the days from `first_day` to `last_day`, more of them
// in the evening than at night; every record is 62 characters blank-padded
// (longer text cut) and CR LF, apart from the add-on lines and, when asked
// for, the damaged records a crash leaves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace gencallers {

struct CivilDate {
  int year = 1993;
  int month = 1;
  int day = 1;
};

// Days since 1970-01-01 of a calendar date, and back.
int64_t days_from_civil(CivilDate d);
CivilDate civil_from_days(int64_t days);

// Today's date on the local clock.
CivilDate local_today();

struct GeneratorOptions {
  int node = 1;  // 1..99, written in every logon and logoff line
  uint64_t seed = 1;
  CivilDate last_day;            // the log ends on this day
  int days = 62;                 // days covered, ending with last_day
  uint64_t target_bytes = 0;     // 0: `calls_per_day` decides the size
  double calls_per_day = 45;     // average, when target_bytes is 0
  bool damaged_records = false;  // now and then a NUL record or a cut record
  bool ctrl_z = false;           // a Ctrl-Z after the last record
};

class CallGenerator {
 public:
  explicit CallGenerator(const GeneratorOptions& options);

  // Appends the next call, with the lines written between calls before it, to
  // out. Returns false, appending nothing (or only the final Ctrl-Z), once the
  // log is complete.
  bool next_call(std::string& out);

  uint64_t bytes_written() const { return bytes_; }
  uint64_t calls_written() const { return calls_; }

 private:
  struct TimeField {
    std::size_t offset;  // of the "hh:mm" in the call text
    int minutes;         // after the logon
  };

  uint64_t random();
  int uniform(int low, int high);  // low..high inclusive
  double unit();                   // [0, 1)
  bool chance(double p);
  double progress_after(uint64_t bytes) const;
  int64_t minute_at(double progress) const;  // minutes since first_day 00:00

  void record(std::string& out, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void raw_line(std::string& out, const char* text);
  void time_field(std::string& out, int minutes);
  void write_date_time(char* at, int64_t minute) const;

  void between_calls(std::string& out, int64_t minute);
  void call_body(std::string& out, std::size_t speed_index, int minutes_used);
  void transfer(std::string& out, char direction, int cps_low, int cps_high);

  GeneratorOptions options_;
  uint64_t state_;
  int64_t first_day_ = 0;
  double progress_ = 0;
  double next_progress_ = 0;
  uint64_t bytes_ = 0;
  uint64_t calls_ = 0;
  uint64_t caller_number_ = 0;
  int64_t last_packing_day_ = -1;
  bool finished_ = false;
  std::array<TimeField, 64> time_fields_{};
  std::size_t time_field_count_ = 0;
  std::size_t call_start_ = 0;
};

}  // namespace gencallers
