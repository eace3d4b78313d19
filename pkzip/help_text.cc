/*
 * Holds the help and version texts as one constant, which run_pkzip passes to textrt's handling of
 * information arguments before it parses anything else.
 */
#include "pkzip/help_text.h"

namespace pkzip {

// The adjacent literals join into one help text; the comma after its last line starts the version
// text, so a comma added earlier would split the help. The limits and exit statuses are typed out
// here, not derived: a change to kMaxThreads, the lock wait or the kExit constants must be
// repeated in this text by hand.
const textrt::ProgramInfo kProgramInfo = {
    "Usage: PKZIP [-m] [--] ARCHIVE FILE...\n"
    "Adds each FILE to the ZIP archive ARCHIVE under its own name (the name after\n"
    "the last \\ or /), compressed with deflate, creating ARCHIVE when it does\n"
    "not exist. An entry of the same name stays when it holds the same bytes\n"
    "and is otherwise kept as NAME.1, NAME.2, ... The archive is written\n"
    "beside the old one and moved into place only when complete, so a failure\n"
    "leaves the old archive as it was. Another PKZIP at work in the archive's\n"
    "folder is waited for, at most a minute.\n"
    "\n"
    "  -m           move: delete each FILE once the archive has been written\n"
    "  --threads=N  deflate on N threads, 1 to 64 (default: one per processor);\n"
    "               the archive is the same whatever N is\n"
    "  --           end of the options: the next argument is ARCHIVE\n"
    "\n"
    "Options come before ARCHIVE. Names may be DOS names: \\ separates like /,\n"
    "X: names the folder in the environment variable DOSDRIVE_X, and letter case\n"
    "does not matter for files that exist.\n"
    "\n"
    "Exit status: 0 done; 1 nothing changed (a name, a file or the archive could\n"
    "not be used or written, or the wait ran out); 2 wrong command line; 3 the\n"
    "archive was written but a FILE could not be deleted.\n",
    "PKZIP 1.0 (kesti's archiver)",
};

}  // namespace pkzip
