/*
 * Joins the three forms a failure takes: error_for_errno turns a host call's errno into a run-time
 * error number, raise_error throws that number, and error_message gives its text. Many errno
 * values share one number, so the exact cause cannot be told from the number afterwards.
 */
#include "textrt/error.h"

#include <cerrno>

namespace textrt {

void raise_error(int number) { throw RuntimeError{number}; }

std::string_view error_message(int number) {
  switch (number) {
    case kIllegalFunctionCall:
      return "Illegal function call";
    case kOverflow:
      return "Overflow";
    case kOutOfMemory:
      return "Out of memory";
    case kDivisionByZero:
      return "Division by zero";
    case kOutOfStringSpace:
      return "Out of string space";
    case kDeviceFault:
      return "Device fault";
    case kBadFileNameOrNumber:
      return "Bad file name or number";
    case kFileNotFound:
      return "File not found";
    case kBadFileMode:
      return "Bad file mode";
    case kFileAlreadyOpen:
      return "File already open";
    case kDeviceIOError:
      return "Device I/O error";
    case kDiskFull:
      return "Disk full";
    case kInputPastEnd:
      return "Input past end of file";
    case kBadFileName:
      return "Bad file name";
    case kTooManyFiles:
      return "Too many files";
    case kDeviceUnavailable:
      return "Device unavailable";
    case kPermissionDenied:
      return "Permission denied";
    case kDiskNotReady:
      return "Disk not ready";
    case kDiskMediaError:
      return "Disk-media error";
    case kPathFileAccessError:
      return "Path/File access error";
    case kPathNotFound:
      return "Path not found";
    // Any int may be passed, so a number without a text of its own still gets a message.
    default:
      return "Unprintable error";
  }
}

// The caller chooses what ENOENT means, as only it knows what was looked for. delete_files passes
// kPathNotFound when listing a folder, so a missing folder becomes 76 and not 53.
int error_for_errno(int err, int not_found_error) {
  switch (err) {
    case ENOENT:
      return not_found_error;
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kPathFileAccessError;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    // On Linux EWOULDBLOCK has the same value, so a lock held elsewhere, as PosixHost::lock
    // reports it, becomes kPermissionDenied. A separate case for it would be a duplicate label.
    case EAGAIN:
      return kPermissionDenied;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kDiskFull;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    case ENAMETOOLONG:
      return kBadFileName;
    case ENOMEM:
      return kOutOfMemory;
    default:
      return kDeviceIOError;
  }
}

}  // namespace textrt
