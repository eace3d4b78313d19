/*
 * Writes the bodies of the call bulletins from the lists gathered during the run.
 * write_call_list_body turns the bulletin's kind into a list kind and passes it to one of two
 * writers, for the ranked lists or for the last callers. Both get finished rows from CallLists and
 * only lay them out, in fixed columns and alternating colours of the current style. With no rows,
 * a notice takes their place.
 */
#include "stats/call_bulletins.h"

#include <array>
#include <string>
#include <string_view>

#include "stats/call_lists.h"
#include "textrt/statements.h"

namespace norvane {

namespace {

using textrt::line_end;

// A last-callers row adds up to 77 columns with an 8-character date, a 5-character time and 7
// flags, just inside the 78-column rule. Widening a column here uses up that room.
constexpr std::size_t kNameWidth = 25;
constexpr std::size_t kCityWidth = 14;
constexpr std::size_t kSpeedWidth = 7;

// The two headings must name the tallies that `kMeasures` in call_lists.cc pairs for the same
// kind; nothing checks that the tables agree.
struct TopLayout {
  const char* title;
  const char* value;   // heading of the count ranked by
  const char* beside;  // heading of the count beside it
};

// By ListKind, TopCallers to TopDoors.
constexpr std::array<TopLayout, 5> kTopLayouts = {{
    {"TOP CALLERS BY CALLS", "Calls", "Minutes"},
    {"TOP CALLERS BY MINUTES", "Minutes", "Calls"},
    {"TOP DOWNLOADERS", "Downloads", "Calls"},
    {"TOP UPLOADERS", "Uploads", "Calls"},
    {"TOP DOOR PLAYERS", "Doors", "Door Mins"},
}};

constexpr char kLastTitle[] = "LAST CALLERS";
// The letters follow the order in which call_flags tests them. A stands for every ending but
// Normal, so a NotClosed call shows it too.
constexpr char kFlagLegend[] =
    " N new user  D download  U upload  M message  O door  P paged  A abnormal";
constexpr char kNoCalls[] = " No calls in this period.";
constexpr char kNoneCounted[] = " None in this period.";
static_assert(sizeof(kFlagLegend) - 1 <= 79);

// `t` cut or padded with blanks to `width`.
std::string left(std::string_view t, std::size_t width) {
  std::string out(t.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// `t` right-aligned in `width` (never cut).
std::string right(std::string_view t, std::size_t width) {
  std::string out;
  // A number too wide for its column pushes the rest of the row to the right instead of losing
  // digits.
  if (t.size() < width) out.assign(width - t.size(), ' ');
  out += t;
  return out;
}

std::string rule() { return " " + std::string(77, '_'); }

void write_top_list(StatsRun& run, const CallLists& lists, ListKind kind) {
  textrt::Statements st(run.rt);
  const BulletinStyle& s = run.bulletin.style;
  // Only the five top kinds have a layout; LastCallers must not get here, and write_call_list_body
  // sends it to the other writer.
  const TopLayout& layout = kTopLayouts[static_cast<std::size_t>(kind)];
  st.write_file(kBulletinFile, s.poff, s.clear, s.white, " ", layout.title, " -- ",
                lists.period_text(kind), line_end);
  st.write_file(kBulletinFile, s.cyan, " Rank  ", left("Name", kNameWidth), right(layout.value, 11),
                right(layout.beside, 11), line_end);
  st.write_file(kBulletinFile, s.white, rule(), line_end);
  const std::vector<ListRow> rows = lists.top(kind);
  if (rows.empty()) {
    st.write_file(kBulletinFile, s.yellow, lists.any_call(kind) ? kNoneCounted : kNoCalls,
                  line_end);
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ListRow& r = rows[i];
    const Text& colour = i % 2 == 0 ? s.yellow : s.cyan;
    // The rank is the row's place, so callers with equal values still get different numbers.
    st.write_file(kBulletinFile, colour, " ", right(std::to_string(i + 1) + ".", 4), "  ",
                  left(r.name, kNameWidth), right(std::to_string(r.value), 11),
                  right(std::to_string(r.beside), 11), line_end);
  }
}

void write_last_callers(StatsRun& run, const CallLists& lists) {
  textrt::Statements st(run.rt);
  const BulletinStyle& s = run.bulletin.style;
  st.write_file(kBulletinFile, s.poff, s.clear, s.white, " ", kLastTitle, " -- ",
                lists.period_text(ListKind::LastCallers), line_end);
  st.write_file(kBulletinFile, s.cyan, " ", left("Date", 8), " ", left("Time", 5), " ",
                right("Node", 4), " ", left("Name", kNameWidth), " ", left("Speed", kSpeedWidth),
                " ", left("City", kCityWidth), " Flags", line_end);
  st.write_file(kBulletinFile, s.white, rule(), line_end);
  const std::vector<LastCall> calls = lists.last_callers();
  if (calls.empty()) {
    st.write_file(kBulletinFile, s.yellow, kNoCalls, line_end);
    // Without rows there are no flags to explain, so the legend is left out as well.
    return;
  }
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const LastCall& c = calls[i];
    const Text& colour = i % 2 == 0 ? s.yellow : s.cyan;
    st.write_file(kBulletinFile, colour, " ", c.date, " ", c.time, " ",
                  right(std::to_string(c.node), 4), " ", left(c.name, kNameWidth), " ",
                  left(c.speed, kSpeedWidth), " ", left(c.city, kCityWidth), " ", c.flags,
                  line_end);
  }
  st.write_file(kBulletinFile, s.white, kFlagLegend, line_end);
}

}  // namespace

void write_call_list_body(StatsRun& run) {
  // With no lists the body stays empty, and the file holds only what write_bulletin adds.
  if (run.calls == nullptr || !run.calls->lists) return;
  const CallLists& lists = *run.calls->lists;
  // The distance from TopCallers is the list's index, 0 for TopCallers itself. This holds only
  // while BulletinKind and ListKind name the call lists in the same order.
  const auto kind = static_cast<ListKind>(run.bulletin.bulletin_kind - TopCallers);
  if (kind == ListKind::LastCallers) {
    write_last_callers(run, lists);
  } else {
    write_top_list(run, lists, kind);
  }
}

}  // namespace norvane
