/*
 * Writes one bulletin file from the run's state. A style setter first fills the control texts in
 * `run.bulletin.style`; write_bulletin then opens the file, has the kind's table row write the
 * body, adds the footer and closes the file. The listing body takes its colours from that style,
 * so the same code serves both copies, and it settles the graph's scale before it draws a bar.
 */
#include "stats/bulletin_writer.h"

#include <array>

#include "stats/bar_graph.h"
#include "stats/bulletin_kinds.h"
#include "stats/bulletin_progress.h"
#include "stats/listing_rows.h"
#include "textrt/statements.h"

namespace norvane {

namespace {

using textrt::line_end;

constexpr char kEsc[] = "\x1b";

// A one-blank line separates the three groups of rows.
constexpr std::size_t kGroupEnds[] = {6, 11};

// The marks stand five columns apart from column 23, so one column spans 20 on this scale and 40
// on the doubled one.
constexpr char kScaleNormal[] =
    " Hundreds -->         1    2    3    4    5    6    7    8    9    10   11   12";
constexpr char kScaleDoubled[] =
    " Hundreds -->         2    4    6    8    10   12   14   16   18   20   22   24";
constexpr char kRule[] =
    "_________________|____________________________________________________________";
static_assert(sizeof(kScaleNormal) - 1 == 79 && sizeof(kScaleDoubled) - 1 == 79);
static_assert(sizeof(kRule) - 1 == 78);

// The counts whose size doubles the scale; the others may grow past it.
bool any_scaled_count_above(const CallTotals& t, Single limit) {
  for (Single v : {t.total_calls, t.messages_left, t.doors_entered, t.sysop_paged, t.ansi_selected,
                   t.bulletins_read, t.uploads, t.downloads}) {
    if (v > limit) return true;
  }
  return false;
}

}  // namespace

void write_listing_body(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  textrt::Statements st(rt);
  BulletinState& b = run.bulletin;
  const BulletinStyle& s = b.style;
  b.graph_mode = 1;
  // Exactly 1100 keeps the normal scale and 1101 doubles it. The flag is raised here but not
  // cleared, so a scale doubled before this call stays doubled.
  if (any_scaled_count_above(run.totals, 1100)) b.scale_doubled = 1;
  st.write_file(kBulletinFile, s.poff, s.clear, s.white, " STATISTICS FROM ",
                run.scan.first_log_date, " TO ", run.scan.report_date, line_end);
  // The scale line and the scale it sets are one step: a failed write sets
  // no scale.
  st.step([&] {
    if (b.scale_doubled == 0) {
      rt.write_file(kBulletinFile, s.cyan, kScaleNormal, line_end);
      b.hundreds_per_mark = 1;
    } else if (b.scale_doubled == 1) {
      rt.write_file(kBulletinFile, s.cyan, kScaleDoubled, line_end);
      b.hundreds_per_mark = 2;
    }
  });
  st.write_file(kBulletinFile, s.white, kRule, line_end);
  for (std::size_t i = 0; i < kListingRows.size(); ++i) {
    const ListingRow& row = kListingRows[i];
    st.write_file(kBulletinFile, s.white, row.label, s.*row.colour);
    const Single count = run.totals.*row.count;
    set_bar_row(b, count, count);
    draw_bar(run);
    // `i` counts from 0, so the blank lines follow the 6th and the 11th row.
    if (i + 1 == kGroupEnds[0] || i + 1 == kGroupEnds[1]) {
      st.write_file(kBulletinFile, " ", line_end);
    }
  }
}

// Assigns the same ten texts as set_ansi_style, the empty ones included, so no escape sequence of
// an earlier ANSI copy is left in the shared style.
void set_plain_style(StatsRun& run) {
  BulletinStyle& s = run.bulletin.style;
  s.poff = "";
  s.clear = Text(1, '\f');
  s.white = "";
  s.yellow = "";
  s.cyan = "";
  s.red = "";
  s.green = "";
  s.reset = "";
  s.column_top = "";
  s.column_indent = "";
}

void set_ansi_style(StatsRun& run) {
  BulletinStyle& s = run.bulletin.style;
  const Text esc = kEsc;
  s.poff = "@POFF@";
  s.clear = esc + "[2J";
  s.green = esc + "[32;40;1m";
  s.red = esc + "[31;40;1m";
  s.white = esc + "[37;40;1m";
  s.yellow = esc + "[33;40;1m";
  s.cyan = esc + "[36;40;1m";
  s.reset = esc + "[0m";
  // Home and two rows down is row 3; from the left edge the indent then leads to column 41.
  s.column_top = esc + "[H" + esc + "[2B";
  s.column_indent = esc + "[40C";
}

void write_bulletin(StatsRun& run, BulletinKind kind, const Text& file_name) {
  textrt::Statements st(run.rt);
  BulletinState& b = run.bulletin;
  // Set before the body runs, because write_call_list_body picks its list by this field.
  b.bulletin_kind = kind;
  run.error_count = 0;
  show_bulletin_start(run, file_name);
  // A bulletin counts as written once its file is open.
  st.step([&] {
    run.rt.open_file(file_name, kBulletinFile, textrt::FileMode::Output);
    b.written.push_back({kind, b.copy, file_name});
  });
  bulletin_kind_row(kind).body(run);
  st.write_file(kBulletinFile, b.style.white, " Statistics by Norvane V1.00", b.style.reset,
                line_end);
  st.close_file({kBulletinFile});
}

}  // namespace norvane
