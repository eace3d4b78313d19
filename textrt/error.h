// Numbered run-time errors: the one failure type of the text run time.
#pragma once

#include <string_view>

namespace textrt {

// A failing operation throws this; Runtime::step (runtime.h) catches it at
// the end of the failing statement, so the statement stores no result.
struct RuntimeError {
  int number;
};

[[noreturn]] void raise_error(int number);

// Runs `f` and returns the number of the run-time error it raised, 0 when it
// raised none; no handler runs. For a routine that must put something right
// before it raises the error again (raise_error), and for tests.
template <class F>
int error_of(F&& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.number;
  }
  return 0;
}

// The fixed message text of an error number; "Unprintable error" for a number
// without one.
std::string_view error_message(int number);

// The run-time error number for a failed host call with this errno, given the
// error a missing file means in this context (53 or 76).
int error_for_errno(int err, int not_found_error);

// Error numbers the run time raises.
enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kDivisionByZero = 11,
  kOutOfStringSpace = 14,
  kDeviceFault = 25,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIOError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

}  // namespace textrt
