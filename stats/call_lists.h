// The lists of callers that the call bulletins show, tallied call by call as
// the scan reads them: per distinct caller a few counters for each period
// asked for, and of the last callers only as many calls as the list shows.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/part_file.h"
#include "stats/call_feed.h"
#include "stats/call_record.h"
#include "stats/call_settings.h"
#include "textrt/processors.h"

namespace norvane {

// One caller's calls within a period.
struct CallerTally {
  uint32_t calls = 0;
  uint32_t minutes = 0;
  uint32_t downloads = 0;
  uint32_t uploads = 0;
  uint32_t doors = 0;
  uint32_t door_minutes = 0;
};

// A row of a top list: the caller, the count the list ranks by, and the
// count shown beside it.
struct ListRow {
  std::string_view name;
  uint32_t value = 0;
  uint32_t beside = 0;
};

// One of the last calls, with its activity flags: N new user, D download,
// U upload, M message, O door, P paged, A abnormal logoff, each "-" when
// the call did not do it.
struct LastCall {
  int32_t day = 0;
  int32_t minute = 0;
  uint64_t order = 0;  // calls read before it
  int32_t node = 0;
  std::string date, time, name, speed, city;
  std::string flags;
};

inline constexpr char kNoFlags[] = "-------";
inline constexpr char kFlagLetters[] = "NDUMOPA";

// The activity flags of a call, as LastCall shows them.
std::string call_flags(const CallRecord& call);

class CallLists {
 public:
  // `today` is the run's date as a day number (call_record.h): the periods
  // TODAY, WEEK and MONTH end on it.
  CallLists(const CallSettings& settings, int32_t today);

  // A call of the logs, or with `archived` one of kesti's archives, which
  // only the lists of ALL TIME count.
  void add(const CallRecord& call, bool archived = false);

  const ListSetting& setting(ListKind kind) const { return settings_.lists[index(kind)]; }
  // The first and last day of a list's period (INT32_MIN, INT32_MAX for ALL).
  int32_t first_day(ListKind kind) const { return periods_[period_of_[index(kind)]].from; }
  int32_t last_day(ListKind kind) const { return periods_[period_of_[index(kind)]].to; }
  // The period as the bulletin's head names it: "ALL CALLS", "TODAY, 12-25-26",
  // "LAST 7 DAYS, 12-19-26 TO 12-25-26", "THIS MONTH, 12-01-26 TO 12-25-26",
  // "12-01-26 TO 12-15-26".
  std::string period_text(ListKind kind) const;
  // Whether a call not kept off the lists fell in the list's period.
  bool any_call(ListKind kind) const { return periods_[period_of_[index(kind)]].any_call; }
  // The top list of `kind` (not LastCallers): callers with a count above 0,
  // the highest first, ties by name, at most the list's count.
  std::vector<ListRow> top(ListKind kind) const;
  // The last callers, oldest first, at most the list's count.
  std::vector<LastCall> last_callers() const;
  std::size_t distinct_callers() const { return names_.size(); }

 private:
  struct PeriodTable {
    int32_t from = INT32_MIN;
    int32_t to = INT32_MAX;
    bool any_call = false;
    bool tallied = false;              // a top list that is on tallies it
    bool all_time = false;             // takes the archives' calls too
    std::vector<CallerTally> tallies;  // by caller number
  };
  static std::size_t index(ListKind kind) { return static_cast<std::size_t>(kind); }
  uint32_t caller_number(const std::string& name);
  bool excluded(std::string_view name) const;

  CallSettings settings_;
  std::vector<PeriodTable> periods_;
  std::array<std::size_t, kListKinds> period_of_{};
  // Caller numbers by name: an open table of the names' hashes and numbers,
  // at most half full, beside the names by number, so that a look-up reads
  // one slot and one name.
  struct NameSlot {
    uint32_t hash = 0;
    uint32_t number = 0;  // caller number + 1; 0: an empty slot
  };
  std::vector<NameSlot> slots_;
  std::vector<std::string> names_;  // by caller number
  // The last callers: their storage, and a heap of their places in it, the
  // oldest call on top, so that the heap moves a few numbers, not the texts.
  struct LastPlace {
    int32_t day = 0;
    int32_t minute = 0;
    uint64_t order = 0;
    std::size_t slot = 0;
  };
  std::vector<LastCall> last_;
  std::vector<LastPlace> last_heap_;
  uint64_t calls_read_ = 0;
  std::string day_date_;  // the date of the last call added, and its day number
  int32_t day_ = INT32_MIN;
};

// What a run with --calls or --lists keeps of its calls: the reader the scan
// feeds, the JSON Lines being written, and the lists.
struct CallRun {
  // `lines_path` empty: no JSON Lines, else made through `files`.
  // `settings` null: no lists.
  CallRun(const std::string& lines_path, const textrt::FileMaker& files,
          const CallSettings* settings, int32_t today);
  CallRun(const CallRun&) = delete;
  CallRun& operator=(const CallRun&) = delete;
  CallReader reader;
  std::string lines_path;
  PartFile lines;
  std::string lines_error;  // the part file could not be made
  std::optional<CallLists> lists;
  uint64_t calls = 0;
  struct Figures* history = nullptr;  // the history's figures of the live logs, when asked for
  CallThread thread = CallThread::kAuto;
  // Whether the reader runs beside the scan (call_feed.h).
  bool on_own_thread() const {
    return thread == CallThread::kOn ||
           (thread == CallThread::kAuto && textrt::processors_allowed() > 1);
  }

 private:
  void take(const CallRecord& call);
};

}  // namespace norvane
