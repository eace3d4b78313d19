// norvane's help and version texts.
#pragma once

#include "textrt/program_info.h"

namespace norvane {
extern const textrt::ProgramInfo kProgramInfo;
}
