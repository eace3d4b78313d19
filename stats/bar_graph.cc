#include "stats/bar_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "stats/bulletin_progress.h"
#include "textrt/statements.h"

namespace norvane {

namespace {

constexpr char kBarCharacter = static_cast<char>(177);

// A fixed block of bar characters: long bars are written from it piece by
// piece, so memory stays flat however long the bar.
constexpr std::size_t kPieceLength = 4096;
const std::array<char, kPieceLength>& bar_piece() {
  static const std::array<char, kPieceLength> piece = [] {
    std::array<char, kPieceLength> p;
    p.fill(kBarCharacter);
    return p;
  }();
  return piece;
}

// Writes `count` bar characters to the bulletin. A failed write ends the
// bar's step, so nothing more of the bar is written, as for one write item.
void write_bar(textrt::Runtime& rt, uint64_t count) {
  const std::string_view piece(bar_piece().data(), kPieceLength);
  while (count > 0) {
    const uint64_t n = std::min<uint64_t>(count, kPieceLength);
    rt.write_file(kBulletinFile, piece.substr(0, n));
    count -= n;
  }
}

}  // namespace

uint64_t bar_length(double value, double unit) {
  if (!(unit > 0) || !(value >= 1)) return 0;
  const double steps = std::floor((value - 1) / unit) + 1;
  constexpr double kLimit = 18446744073709549568.0;  // largest double below 2^64
  if (steps >= kLimit) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(steps);
}

void set_bar_row(BulletinState& b, Single bar_value, Single count) {
  b.bar_value = bar_value;
  b.graph_count = count;
}

void draw_bar(StatsRun& run) {
  textrt::Runtime& rt = run.rt;
  textrt::Statements st(rt);
  BulletinState& b = run.bulletin;
  show_progress_dot(run);
  const Single shown = b.graph_mode == 2 ? b.graph_count : b.bar_value;
  if (b.graph_mode == 2) {
    b.bar_unit = run.config.graph_scale;
  } else if (b.graph_mode == 1 && b.hundreds_per_mark == 2) {
    b.bar_unit = 40;
  } else if (b.graph_mode == 1 && b.hundreds_per_mark == 1) {
    b.bar_unit = 20;
  }
  uint64_t count = bar_length(b.bar_value, b.bar_unit);
  if (b.graph_mode > 1) {
    count = std::min(count, kGraphBarLimit);
  } else {
    count = std::min(count, bar_length(kLargestCount, b.bar_unit));
  }
  // The bar is one write item, written in pieces: a failing piece ends it.
  st.step([&] {
    write_bar(rt, count);
    if (b.graph_mode > 1) b.bar_drawn = static_cast<Single>(count);
  });
  b.bar_drawn = 0;
  if (b.bulletin_kind == HourGraph && shown == 0) {
    st.write_file(kBulletinFile, b.style.white, "No Calls", textrt::line_end);
    return;
  }
  if (b.bulletin_kind == DoorGraph && shown == 0) {
    st.write_file(kBulletinFile, b.style.white, "None", textrt::line_end);
    return;
  }
  st.write_file(kBulletinFile, b.style.white, shown, textrt::line_end);
}

}  // namespace norvane
