// Every kind of bulletin as one row: its name, whether the run writes it, the
// files it goes to, the writer of its body, and whether its ANSI copy gets a
// page and a picture. The run, the JSON report and the web copies read this
// table; a further bulletin is one row and one writer.
#pragma once

#include <array>
#include <string_view>

#include "stats/run_state.h"

namespace norvane {

struct BulletinKindRow {
  BulletinKind kind;
  std::string_view name;  // in the JSON report
  // Whether this run writes the kind: kinds 1 to 3 always, the transfer
  // summary once a transfer was seen, a call bulletin when its list is on.
  bool (*wanted)(const StatsRun& run);
  // The file of copy 0 (plain) or 1 (ANSI).
  const Text& (*path)(const StatsRun& run, int copy);
  // Writes the body between the frame's start and its footer.
  void (*body)(StatsRun& run);
  bool web_copies;  // the ANSI copy gets --html and --png copies
};

extern const std::array<BulletinKindRow, 11> kBulletinKinds;

// The row of `kind`.
const BulletinKindRow& bulletin_kind_row(BulletinKind kind);

}  // namespace norvane
