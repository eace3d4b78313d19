// The call lists' settings file, named by --lists: which lists of callers to
// write as bulletins, to which plain and ANSI files, for which period, how
// many names each, and the names kept off every list.
//
// One setting a line, NAME = VALUE, names in any case; a line that begins
// with ";" or "#" and a blank line are comments; CR LF or LF ends a line,
// Ctrl-Z ends the file. For each list (TOP_CALLERS, TOP_MINUTES,
// TOP_DOWNLOADERS, TOP_UPLOADERS, TOP_DOORS, LAST_CALLERS): LIST_PLAIN and
// LIST_ANSI name its two files (DOS names, as the configuration's), both or
// neither; LIST_PERIOD is ALL (the default), TODAY, WEEK (the last 7 days),
// MONTH (this month) or "MM-DD-YY TO MM-DD-YY"; LIST_COUNT is 1 to 999
// (default COUNT, else 10). EXCLUDE = NAME, as often as needed, keeps a name
// off every list, case not mattering (fold_name_byte).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textrt/host_path.h"

namespace norvane {

enum class ListKind { TopCallers, TopMinutes, TopDownloaders, TopUploaders, TopDoors, LastCallers };
inline constexpr std::size_t kListKinds = 6;

struct Period {
  // AllTime: the whole of the logs and of kesti's archives beside them.
  enum Kind { All, Today, Week, Month, Range, AllTime };
  Kind kind = All;
  int32_t from = 0;  // day numbers (call_record.h) of a Range, both included
  int32_t to = 0;
};

struct ListSetting {
  bool on = false;  // both files named
  std::string plain;
  std::string ansi;
  Period period;
  int count = 0;  // 0: the default
};

// The board's history from kesti's archives (stats/history.h): HISTORY =
// YES reads it (as --history does); HISTORY_PLAIN and HISTORY_ANSI name the
// monthly table's two files, both or neither, and ask for the history too;
// HISTORY_STATE names the state file that spares a run the parts it has read.
struct HistorySetting {
  bool on = false;
  std::string plain;
  std::string ansi;
  std::string state;
};

// A byte of a caller's name as the exclusion list compares it: the letters of
// code page 437 that have both cases as capitals (a..z, and the board's own
// ç ü é ä å æ ö ñ as Ç Ü É Ä Å Æ Ö Ñ), any other byte as it is.
char fold_name_byte(char c);
std::string folded_name(std::string_view name);

struct CallSettings {
  std::array<ListSetting, kListKinds> lists;
  std::vector<std::string> excluded;  // folded_name
  HistorySetting history;
  bool any_list() const;
  bool any_all_time_list() const;  // which asks for the history too
};

// The name of a list in the settings ("TOP_CALLERS").
std::string_view list_setting_name(ListKind kind);

// Reads the settings from the bytes of the file; returns an empty text, or
// the problem with the line it stands on ("line 4: TOP_CALLERS_COUNT must be
// a number from 1 to 999"). Every file name is checked as a DOS name through
// `env`'s drives, its folders looked up on `host`.
std::string parse_call_settings(std::string_view bytes, const textrt::EnvLookup& env,
                                CallSettings& settings, textrt::Host& host = textrt::Host::posix());

// Reads the file `dos_name` (mapped through `env`'s drives) and parses it.
// Returns an empty text, or the problem naming the file ("LISTS.CFG, line 4:
// ...", "LISTS.CFG: No such file or directory"). The file is looked up and
// read through `host`.
std::string read_call_settings(const std::string& dos_name, const textrt::EnvLookup& env,
                               CallSettings& settings, textrt::Host& host = textrt::Host::posix());

}  // namespace norvane
