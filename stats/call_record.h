// Calls read from a callers log: from a logon line to its logoff line, or to
// the next logon line or the end of the log when the log does not close it.
// Where the log does not say, a field stays absent (empty, -1), never guessed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace norvane {

// A file transfer line of a call: "(D) NAME  Completed using Z (B)  T/E=1  CPS=1877".
struct FileTransfer {
  char direction = 'D';  // 'D' download, 'U' upload
  std::string name;
  char protocol = 0;  // the letter after "using ", 0 when not logged
  int32_t cps = -1;   // the number after "CPS=", -1 when not logged
  bool completed = false;
};

// A door opened during a call.
struct DoorVisit {
  std::string name;        // as logged between the parentheses
  int32_t opened_at = -1;  // minute of the day, -1 when not logged
  int32_t minutes = -1;    // to the next "Back from DOS", when both times are logged
};

enum class CallEnding { Normal, Abnormal, NotClosed };

struct CallRecord {
  int32_t node = 0;      // from "(n)" on the logon line, else the node whose log it is
  std::string date;      // "MM-DD-YY" as logged
  std::string time;      // "HH:MM"
  std::string name;      // the caller's name as logged
  std::string city;      // the text after the speed and graphics fields, blanks trimmed
  std::string speed;     // between the parentheses: "14400E", "2400", "Local"
  int graphics = -1;     // 1 "(G)", 0 "(N)", -1 not logged
  int32_t minutes = -1;  // of the "Minutes Used" line, -1 when the call has none
  std::vector<DoorVisit> doors;
  std::vector<FileTransfer> files;
  int32_t downloads = 0;  // completed download lines
  int32_t uploads = 0;    // completed upload lines
  int32_t messages = 0;   // "Message Left" lines
  int32_t comments = 0;   // "Comment Left" lines
  int32_t bulletins = 0;  // "Bulletin Read" lines
  bool paged = false;     // "Operator Paged"
  bool chat = false;      // "Sysop CHAT" or "Node CHAT"
  bool new_user = false;  // "NEW USER" on the logon line or an event line
  CallEnding ending = CallEnding::NotClosed;
  std::string end_date;  // of the logoff line, empty without one
  std::string end_time;

  // Empties every field but keeps the storage for the next call.
  void clear();
};

// The year of a logged two-digit year: 80..99 are 19yy, the others 20yy.
constexpr int full_year(int yy) { return yy >= 80 ? 1900 + yy : 2000 + yy; }

// The day number of a "MM-DD-YY" date (its year by full_year), or INT32_MIN when the text is not
// such a date. Consecutive days have consecutive numbers.
int32_t day_number(std::string_view mm_dd_yy);

// The length of `line` without its trailing blanks.
std::size_t text_end(std::string_view line);

// "MM-DD-YY" of a day number.
std::string date_of_day(int32_t day);

// Reads one log at a time, line by line, and hands every call it completes to
// the sink, in log order. The record handed over is valid only during the
// call of the sink. With a batch above 1, completed calls are handed over
// that many at a time, so that the sink's code runs call after call instead
// of between the lines of the scan; end_log and hand_over pass on the rest.
// Nothing is allocated per line once the storage of the longest calls is
// there.
class CallReader {
 public:
  using Sink = std::function<void(const CallRecord&)>;
  explicit CallReader(Sink sink, std::size_t batch = 1)
      : sink_(std::move(sink)), batch_limit_(batch < 1 ? 1 : batch) {}

  // Starts the log of `node`: a logon line without "(n)" belongs to it.
  void start_log(int node);
  // One line of the log, without its line end.
  void read_line(std::string_view line);
  // Ends the log: a call still open ends here, not closed. Every completed
  // call has then reached the sink.
  void end_log();
  // Hands the completed calls not yet handed over to the sink; a call still
  // open stays open.
  void hand_over();

  // The batch of the scan's reader.
  static constexpr std::size_t kScanBatch = 128;
  // Whether a call has begun and not yet ended.
  bool call_open() const { return open_; }

 private:
  void finish(CallEnding ending);
  void logon(std::string_view line);
  void event(std::string_view line);

  Sink sink_;
  std::vector<CallRecord> batch_;  // the completed calls, then the open one
  std::size_t completed_ = 0;      // calls of batch_ completed, not yet handed over
  std::size_t batch_limit_ = 1;
  bool open_ = false;
  bool door_pending_ = false;  // a door opened and not yet returned from
  int log_node_ = 0;
};

}  // namespace norvane
