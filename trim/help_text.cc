#include "trim/help_text.h"

namespace kesti {

const textrt::ProgramInfo kProgramInfo = {
    "Usage: kesti LOGFILE\n"
    "       kesti --help | -h | /?      kesti --version\n"
    "\n"
    "Cuts a PCBoard callers log at the point one month back. When the first line\n"
    "dated exactly 31 days ago (a day count without leap days) comes before any\n"
    "newer date and is line 21 or later, the lines up to it are moved into a ZIP\n"
    "archive beside the log by the archiver PKZIP, and that line with everything\n"
    "after it is written to a new log file. Otherwise nothing changes.\n"
    "\n"
    "Reads        LOGFILE only; it is never written, renamed or deleted.\n"
    "Writes       a scratch file named from the date and time (1221-10.35 on\n"
    "             21 December at 10:35) in the current directory, which PKZIP\n"
    "             moves into the archive, or which is deleted when nothing is cut;\n"
    "             and, from LOGFILE's name up to its first \".\": NAME.new, the new\n"
    "             log, and NAME.ZIP, the archive (CALLER1.LOG gives CALLER1.new and\n"
    "             CALLER1.ZIP; a name without \".\" gets .NEW and .ZIP added).\n"
    "             Put the new log in place of LOGFILE yourself, while the node is\n"
    "             down, or the lines written in between are lost.\n"
    "\n"
    "PKZIP is looked up on PATH. Names may be DOS names: \\ separates like /,\n"
    "and C:\\PCB\\CALLER1 is PCB/CALLER1 in the folder named by the environment\n"
    "variable DOSDRIVE_C (DOSDRIVE_D for D:, and so on). Letter case does not\n"
    "matter for files that exist.\n"
    "\n"
    "Exit status: 0 the run ended (cut, nothing to do, or too short to cut);\n"
    "1 it stopped with \"Error: \" and a number (the log is untouched, the\n"
    "scratch file stays); 2 an error report.\n"
    "\n"
    "Manual: man kesti (every error number, its usual cause, examples).\n",
    "kesti 1.02",
};

}  // namespace kesti
