/*
 * Pins the numbers and texts of the run-time errors: a raised error must reach the catcher with
 * its number, a number must give its message, and a host errno must turn into the matching number.
 * The last two are tables walked by a loop that names the failing case, so a new mapping needs
 * only a new row.
 */
#include "textrt/error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace textrt::testing {
namespace {

TEST(ErrorTest, RaiseThrowsTheNumber) {
  EXPECT_EQ(error_of([] { raise_error(kInputPastEnd); }), 62);  // 0 had it returned
  EXPECT_EQ(error_of([] {}), 0);
}

TEST(ErrorTest, MessageTexts) {
  struct Case {
    int number;
    const char* message;
  };
  const Case cases[] = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {11, "Division by zero"},
      {14, "Out of string space"},
      {25, "Device fault"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      // Numbers without a text of their own.
      {0, "Unprintable error"},
      {1, "Unprintable error"},
      {12, "Unprintable error"},
      {63, "Unprintable error"},
      {255, "Unprintable error"},
      {-6, "Unprintable error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_message(c.number), c.message) << "error " << c.number;
  }
}

TEST(ErrorTest, HostFailuresMapToRunTimeErrors) {
  struct Case {
    // `not_found` is the caller's answer for ENOENT: the same errno gives 53 in one row and 76 in
    // the next. ENOTDIR is passed 53 and still expects 76, so the argument must not leak into
    // other errors.
    int err, not_found, expected;
  };
  const Case cases[] = {
      {ENOENT, 53, 53}, {ENOENT, 76, 76}, {ENOTDIR, 53, 76}, {EACCES, 53, 75},
      {EPERM, 53, 75},  {EISDIR, 53, 75}, {EROFS, 53, 70},   {ENOSPC, 53, 61},
      {EFBIG, 53, 61},  {EMFILE, 53, 67}, {ENFILE, 53, 67},  {EIO, 53, 57},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(error_for_errno(k.err, k.not_found), k.expected) << k.err;
  }
}

}  // namespace
}  // namespace textrt::testing
