/*
 * Turns the finished totals into bulletin text without changing them. Each output line is its own
 * file statement closed by a line end, built by one shared lambda. The rate classes come first, in
 * table order; the node counts follow and stop as soon as no later node has calls.
 */
#include "stats/transfer_summary.h"

#include <string_view>

#include "stats/rate_classes.h"
#include "textrt/statements.h"

namespace norvane {

namespace {

using textrt::line_end;
using textrt::number_string;

constexpr std::string_view kIndent = "                       ";  // 23 blanks
static_assert(kIndent.size() == 23);

}  // namespace

void write_transfer_summary(StatsRun& run) {
  textrt::Statements st(run.rt);
  const BulletinStyle& s = run.bulletin.style;
  const RateStats& r = run.transfers.rates;
  const auto& node = run.totals.node_calls;
  auto line = [&](const auto&... items) { st.write_file(kBulletinFile, items..., line_end); };
  line(s.poff, s.clear);
  line(kIndent, s.cyan, "- Zmodem/Puma Status -");
  line(kIndent, " ");
  for (std::size_t k = 0; k < kRateClassCount; ++k) {
    const RateClass& c = kRateClasses[k];
    // Only this line sends the class's colour; the average line below sends none.
    line(kIndent, s.*c.colour, c.label, number_string(r[k].max), " cps max");
    line(kIndent, c.label, number_string(r[k].average), " cps avg ");
    line(" ");
  }
  line(" ");

  if (node[0] == 0) return;
  line(kIndent, s.cyan, "- Calls by the Nodes -");
  line(" ");
  line(kIndent, s.red, "   Node #1- ", number_string(node[0]));
  // Calls of 5, 0, 2 still list node 2 with its zero, while 5, 0, 0 end here.
  if (node[1] + node[2] == 0) return;
  line(kIndent, s.yellow, "   Node #2- ", number_string(node[1]));
  if (node[2] == 0) return;
  line(kIndent, s.green, "   Node #3- ", number_string(node[2]));
}

}  // namespace norvane
