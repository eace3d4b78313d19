#include "stats/help_text.h"

namespace norvane {

const textrt::ProgramInfo kProgramInfo = {
    "Usage: norvane CONFIGFILE\n"
    "Reads the callers logs named in CONFIGFILE and writes the statistics bulletins.\n"
    "See the manual page norvane(1).\n",
    "norvane 1.00",
};

}  // namespace norvane
