#include "stats/help_text.h"

namespace norvane {

const textrt::ProgramInfo kProgramInfo = {
    "Usage: norvane CONFIGFILE\n"
    "       norvane --help | -h | /?      norvane --version\n"
    "\n"
    "Reads the callers log of each node of a PCBoard (up to three nodes), counts\n"
    "calls, minutes, bulletins, messages, pages, doors, transfers and the rest,\n"
    "shows every count live on an 80x25 status screen and writes the statistics\n"
    "bulletins: a listing, calls by the hour, door usage and a transfer and node\n"
    "summary, each plain and ANSI.\n"
    "\n"
    "CONFIGFILE   fourteen lines (CR LF line ends): the graph scale (10 = one bar\n"
    "             block per call), the callers logs of nodes 1, 2 and 3 (NONE for\n"
    "             a node not read), the door list, the door not to count, then\n"
    "             the plain and ANSI file names of the four bulletins.\n"
    "\n"
    "Reads        CONFIGFILE, the door list and the callers logs it names; the\n"
    "             logs are never changed.\n"
    "Writes       the bulletin files it names (the transfer summary only when a\n"
    "             transfer was seen) and DOORS.ERR in the current directory: the\n"
    "             door names, then every error and every door not in the list.\n"
    "\n"
    "Names may be DOS names: \\ separates like /, and C:\\PCB\\CALLER1 is\n"
    "PCB/CALLER1 in the folder named by the environment variable DOSDRIVE_C\n"
    "(DOSDRIVE_D for D:, and so on). Letter case does not matter for files that\n"
    "exist.\n"
    "\n"
    "On a terminal the screen is drawn live; with output redirected (cron) the\n"
    "final screen is printed as text when the run ends.\n"
    "\n"
    "Exit status: 0 the run ended (errors, if any, are in DOORS.ERR); 1 stopped\n"
    "at the 40th error; 2 an error that could not be logged (the report names\n"
    "it: a missing configuration file or door list, DOORS.ERR not writable).\n"
    "\n"
    "Manual: man norvane (every error number, its usual cause, examples).\n",
    "norvane 1.00",
};

}  // namespace norvane
