// The run-time names kesti's sources use without their namespace.
#pragma once

#include "textrt/runtime.h"
#include "textrt/statements.h"

namespace kesti {

using textrt::FileMode;
using textrt::line_end;
using textrt::Runtime;
using textrt::Single;
using textrt::Statements;
using textrt::store;
using textrt::Text;
using textrt::text_left;
using textrt::text_mid;
using textrt::whole_number;

}  // namespace kesti
