/*
 * Defines the table that describes each kind of bulletin: its name, whether a run makes it, where
 * its copies go and which function writes its body. The small functions above the table supply the
 * conditions and paths, reading them from the StatsRun they are given. Templates bind a kind at
 * compile time, so that one function body serves several rows as plain function pointers.
 */
#include "stats/bulletin_kinds.h"

#include "stats/bulletin_writer.h"
#include "stats/call_bulletins.h"
#include "stats/call_lists.h"
#include "stats/call_settings.h"
#include "stats/graph_bulletins.h"
#include "stats/history.h"
#include "stats/history_bulletin.h"
#include "stats/transfer_summary.h"

namespace norvane {

namespace {

bool always(const StatsRun&) { return true; }

bool transfer_seen(const StatsRun& run) { return run.transfers.transfer_seen == 1; }

// The configuration's two lines of kinds 1 to 4.
template <BulletinKind Kind>
const Text& configured_path(const StatsRun& run, int copy) {
  // Kinds count from 1 and the array from 0, so kind 1 reads bulletin_path[0].
  return run.config.bulletin_path[Kind - 1][copy];
}

// The setting of a call list, or nullptr when the run has no call data, no list settings, or this
// list is switched off.
template <BulletinKind Kind>
const ListSetting* call_list(const StatsRun& run) {
  if (run.calls == nullptr || !run.calls->lists) return nullptr;
  // TopCallers becomes list 0 and the kinds after it follow, so ListKind must keep the same order
  // as the call lists in BulletinKind.
  const ListSetting& l = run.calls->lists->setting(static_cast<ListKind>(Kind - TopCallers));
  return l.on ? &l : nullptr;
}

template <BulletinKind Kind>
bool call_list_on(const StatsRun& run) {
  return call_list<Kind>(run) != nullptr;
}

// Call only when call_list_on is true for the same run: the pointer is dereferenced without a
// check. Copy 0 is the plain file, any other number the ANSI one.
template <BulletinKind Kind>
const Text& call_list_path(const StatsRun& run, int copy) {
  const ListSetting& l = *call_list<Kind>(run);
  return copy == 0 ? l.plain : l.ansi;
}

template <BulletinKind Kind>
constexpr BulletinKindRow call_row(std::string_view name) {
  return {Kind, name, call_list_on<Kind>, call_list_path<Kind>, write_call_list_body, true};
}

bool history_table_on(const StatsRun& run) {
  return run.history != nullptr && run.calls != nullptr && run.history_files != nullptr;
}

// Needs history_files to be set, which history_table_on checks.
const Text& history_table_path(const StatsRun& run, int copy) {
  return copy == 0 ? run.history_files->plain : run.history_files->ansi;
}

}  // namespace

// Row order matters: bulletin_kind_row finds a kind by position, so each row must stand at its
// kind's number less one. A new kind needs its row at the matching place and a larger array size.
const std::array<BulletinKindRow, 11> kBulletinKinds = {{
    {Listing, "listing", always, configured_path<Listing>, write_listing_body, true},
    {HourGraph, "hour_graph", always, configured_path<HourGraph>, write_graph_body, true},
    {DoorGraph, "door_graph", always, configured_path<DoorGraph>, write_graph_body, true},
    {TransferSummary, "transfer_summary", transfer_seen, configured_path<TransferSummary>,
     write_transfer_summary, true},
    call_row<TopCallers>("top_callers"),
    call_row<TopMinutes>("top_minutes"),
    call_row<TopDownloaders>("top_downloaders"),
    call_row<TopUploaders>("top_uploaders"),
    call_row<TopDoorPlayers>("top_doors"),
    call_row<LastCallers>("last_callers"),
    {MonthlyHistory, "monthly_history", history_table_on, history_table_path, write_history_body,
     true},
}};

// Kind 1 gives row 0 and kind 11 row 10. The index is not checked, so a value outside 1 to 11 must
// not be passed.
const BulletinKindRow& bulletin_kind_row(BulletinKind kind) { return kBulletinKinds[kind - 1]; }

}  // namespace norvane
