#include "stats/transfer_summary.h"

#include <string_view>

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
  line(kIndent, s.red, " 1200 Baud-", number_string(r.max_1200), " cps max");
  line(kIndent, " 1200 Baud-", number_string(r.avg_1200), " cps avg ");
  line(" ");
  line(kIndent, s.white, " 2400 Baud-", number_string(r.max_2400), " cps max");
  line(kIndent, " 2400 Baud-", number_string(r.avg_2400), " cps avg ");
  line(" ");
  line(kIndent, s.yellow, " 9600 Baud-", number_string(r.max_9600), " cps max");
  line(kIndent, " 9600 Baud-", number_string(r.avg_9600), " cps avg ");
  line(" ");
  line(kIndent, s.green, "14400 Baud-", number_string(r.max_14400), " cps max");
  line(kIndent, "14400 Baud-", number_string(r.avg_14400), " cps avg ");
  line(" ");
  line(" ");

  if (node[0] == 0) return;
  line(kIndent, s.cyan, "- Calls by the Nodes -");
  line(" ");
  line(kIndent, s.red, "   Node #1- ", number_string(node[0]));
  if (node[1] + node[2] == 0) return;
  line(kIndent, s.yellow, "   Node #2- ", number_string(node[1]));
  if (node[2] == 0) return;
  line(kIndent, s.green, "   Node #3- ", number_string(node[2]));
}

}  // namespace norvane
