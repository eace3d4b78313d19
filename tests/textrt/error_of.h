// The run-time error a piece of code raises, for tests.
#pragma once

#include "textrt/error.h"

namespace textrt::testing {

// The number of the run-time error `f` raises, 0 when it raises none.
template <class F>
int error_of(F&& f) {
  try {
    f();
  } catch (const textrt::RuntimeError& e) {
    return e.number;
  }
  return 0;
}

}  // namespace textrt::testing
