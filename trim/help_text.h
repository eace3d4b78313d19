// kesti's help and version texts.
#pragma once

#include "textrt/program_info.h"

namespace kesti {
extern const textrt::ProgramInfo kProgramInfo;
}
