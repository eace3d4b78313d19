// PKZIP's help and version texts.
#pragma once

#include "textrt/program_info.h"

namespace pkzip {
extern const textrt::ProgramInfo kProgramInfo;
}
