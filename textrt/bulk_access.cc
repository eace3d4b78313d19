/*
 * Passes a bulk reader's or writer's calls on to the run time's files and presenter, turning each
 * file number into a whole one on the way.
 */
#include "textrt/bulk_access.h"

#include "textrt/runtime_impl.h"

namespace textrt {

std::string_view BulkAccess::unread_bytes(double file_number) {
  return rt_.impl_->files.unread_bytes(Runtime::whole_argument(file_number));
}

std::string_view BulkAccess::unread_bytes_if_any(double file_number) {
  try {
    return unread_bytes(file_number);
  } catch (const RuntimeError&) {
    return {};
  }
}

void BulkAccess::count_line_read() { rt_.count_line_read(); }

void BulkAccess::skip_bytes(double file_number, std::size_t n) {
  rt_.impl_->files.skip_bytes(Runtime::whole_argument(file_number), n);
}

OutputProgress BulkAccess::output_progress(double file_number) {
  return rt_.impl_->files.output_progress(Runtime::whole_argument(file_number));
}

void BulkAccess::console_current() {
  if (rt_.impl_->presenter->follows_changes()) rt_.notify_presenter();
}

void BulkAccess::hold_presenter(bool held) {
  // Letting go gives back the presenter's own answer, so one that does not follow changes stays
  // off after hold_presenter(false).
  rt_.presenter_follows_ = !held && rt_.impl_->presenter->follows_changes();
}

}  // namespace textrt
