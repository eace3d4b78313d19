/*
 * Supplies the usage and version texts that the argument handling in main passes on; it is
 * constant data with no logic.
 */
#include "trim/help_text.h"

namespace kesti {

const textrt::ProgramInfo kProgramInfo = {
    "Usage: kesti LOGFILE\n"
    "       kesti --help | -h | /?      kesti --version\n"
    "Cuts a PCBoard callers log at one month back. When the first line dated\n"
    "exactly 31 days ago (days counted without leap days) comes before any newer\n"
    "date and is line 21 or later, the lines up to it are moved into a ZIP\n"
    "archive beside the log by the archiver PKZIP, and that line and all after\n"
    "it are written to a new log file. Otherwise nothing changes.\n"
    "\n"
    "Reads   LOGFILE only: it is never written, renamed or deleted.\n"
    "Writes  the archive-part file, named from the date and time (1221-10.35 on\n"
    "        21 Dec at 10:35), in the current directory, moved into the archive, or\n"
    "        deleted when nothing is cut; and, from LOGFILE up to its first \".\",\n"
    "        NAME.new (the new log) and NAME.ZIP (the archive): CALLER1.LOG gives\n"
    "        CALLER1.new and CALLER1.ZIP, CALLER1 gives CALLER1.NEW, CALLER1.ZIP.\n"
    "        Put the new log in place yourself, while the node is down.\n"
    "\n"
    "PKZIP is looked up on PATH. DOS names work: \\ separates like /; C:\\PCB\\X\n"
    "is PCB/X in the folder named by the environment variable DOSDRIVE_C\n"
    "(DOSDRIVE_D for D:...); letter case does not matter for files that exist.\n"
    "\n"
    "Exit status: 0 cut, or nothing to do; 1 stopped with \"Error: \" and a number;\n"
    "2 an error report; 3 cut, but PKZIP failed: the archive-part file is not\n"
    "archived; 4 nothing done: another kesti holds this log, or the archive-part\n"
    "file exists already. Standard error names the file. Manual: man kesti.\n",
    "kesti 1.02",
};

}  // namespace kesti
