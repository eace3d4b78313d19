#include "trim/help_text.h"

namespace kesti {

const textrt::ProgramInfo kProgramInfo = {
    "Usage: kesti LOGFILE\n"
    "Cuts a callers log at the point one month back: the older part goes into a ZIP\n"
    "archive beside the log, the newer part into a new log file.\n"
    "See the manual page kesti(1).\n",
    "kesti 1.02",
};

}  // namespace kesti
