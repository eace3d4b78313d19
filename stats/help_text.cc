/*
 * Holds the usage and version texts as constant data; nothing here runs or checks the options
 * described.
 */
#include "stats/help_text.h"

namespace norvane {

// The header's extern declaration has to come first: without it a const at namespace scope has
// internal linkage and other files could not link to it. The adjacent literals join into one usage
// text, so a comma belongs only after the last of them, where the version text follows. The
// fourteen configuration lines are 1 scale, 3 logs, the door list, the excluded door and 2 files
// for each of 4 bulletins: 1 + 3 + 1 + 1 + 8. A doubled backslash prints as one.
const textrt::ProgramInfo kProgramInfo = {
    "Usage: norvane [--json FILE] [--html DIR] [--png DIR] [--calls FILE]\n"
    "               [--lists FILE] [--history] [--board NAME] CONFIGFILE\n"
    "       norvane --help | -h | /?      norvane --version\n"
    "Counts calls, minutes, doors, transfers and more in the callers logs of a\n"
    "PCBoard of up to three nodes, live on a status screen; writes bulletins.\n"
    "CONFIGFILE  fourteen lines, CR LF ended: the graph scale (10 = one bar block\n"
    "            per call); the callers logs of nodes 1, 2, 3 (NONE: not read);\n"
    "            the door list; the door not to count; then the plain and ANSI\n"
    "            names of the listing, hour graph, door graph, transfer summary.\n"
    "Reads       CONFIGFILE, the door list and the logs (never changed).\n"
    "Writes      the bulletins it names, and DOORS.ERR in the current directory\n"
    "            (door names, then every error and every door not listed).\n"
    "After the run, in any order before CONFIGFILE: --json FILE every count as\n"
    "JSON (keys: man norvane); --html DIR a web page of each bulletin and\n"
    "index.html; --png DIR a picture of each ANSI one; --board NAME for the index.\n"
    "--calls FILE each call as JSON; --lists FILE call lists; --history months.\n"
    "DOS names work: \\ separates like /; C:\\PCB\\CALLER1 is PCB/CALLER1 in the\n"
    "folder named by the environment variable DOSDRIVE_C (DOSDRIVE_D for D:...);\n"
    "letter case does not matter for files that exist. On a terminal the screen\n"
    "is drawn live; redirected (cron), the final screen is printed at the end.\n"
    "Exit status: 0 the run ended (errors are listed in DOORS.ERR); 1 stopped at\n"
    "the 40th error; 2 an error that could not be logged (no CONFIGFILE or door\n"
    "list, DOORS.ERR not writable), a bad option or setting, or an output aimed\n"
    "at a file of the run (none written); 4 an extra output failed. man norvane\n",
    "norvane 1.00",
};

}  // namespace norvane
