// Writing one bulletin file: the control texts of the plain and ANSI copies,
// the frame shared by every kind, and the statistics listing's body.
#pragma once

#include "stats/run_state.h"

namespace norvane {

// Plain copies: clear is a form feed (byte 12); every other control text is
// empty, so the same writing code makes text without colours.
void set_plain_style(StatsRun& run);

// ANSI copies: the escape sequences for colours, clearing and the door
// graph's second column.
void set_ansi_style(StatsRun& run);

// The statistics listing's body (kind 1).
void write_listing_body(StatsRun& run);

// Writes bulletin `kind` to `file_name` with the style now set
// in `run.bulletin.style`, showing its progress on the status screen. Failures
// go to the run's error trap, step by step.
void write_bulletin(StatsRun& run, BulletinKind kind, const Text& file_name);

}  // namespace norvane
