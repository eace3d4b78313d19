// The outputs a run writes on request once it has ended, beside the bulletins
// and DOORS.ERR and without changing them: every count as JSON, and a web page
// and a picture of each ANSI bulletin.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "outputs/bulletin_copies.h"
#include "stats/call_feed.h"
#include "stats/run_state.h"

namespace norvane {

// Host names given on the command line; an empty one is not asked for.
struct RunOutputs {
  std::string json_file;   // --json FILE
  std::string html_dir;    // --html DIR
  std::string png_dir;     // --png DIR
  std::string calls_file;  // --calls FILE
  std::string lists_file;  // --lists FILE, a DOS name: the call lists' settings
  std::string board_name;  // --board NAME, shown on the index
  bool history = false;    // --history: the board's history from kesti's archives
  // The call reader beside the scan: by the processors allowed, or as a test
  // asks.
  CallThread call_thread = CallThread::kAuto;
};

// Exit statuses after a run that ended normally: an output named a file of
// the run, or two outputs one file, and none was written (as for a bad
// command line); a requested output failed, or found a file of the run
// where it was to go only when it was written.
inline constexpr int kExitOutputOnRunFile = 2;
inline constexpr int kExitOutputFailed = 4;

// The bulletins the run wrote, of every kind and both copies, in the order
// written: the host file each configured name resolves to, the last part of
// that name, and whether it is the plain copy.
std::vector<AnsiBulletin> bulletins_written(const StatsRun& run);
// Those of them that are ANSI copies.
std::vector<AnsiBulletin> ansi_bulletins_written(const StatsRun& run);

// Writes the requested outputs of a run that ended with `status`: the pages
// and the pictures as one set (outputs/web_folder.h: each folder filled beside
// its place, then all put in place, or none when any file failed), the calls
// (streamed beside their place during the run, put in place now), and last
// the JSON, which may go into a folder the others created, whose arrival
// tells that they are done and which records whether they were. First every file they
// are to write is checked: none may be a file the run read or wrote (the
// configuration, the door list, a log, a bulletin, DOORS.ERR), by device and
// inode, nor one that another output writes, by path; otherwise each such
// file is reported and nothing is written (kExitOutputOnRunFile). Each output
// that fails is reported on `messages` with what it was and why. Returns
// `status`, or after a normal end kExitOutputOnRunFile or kExitOutputFailed.
int write_run_outputs(const StatsRun& run, int status, const RunOutputs& outputs,
                      std::FILE* messages);

}  // namespace norvane
