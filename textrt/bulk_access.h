// What a program that moves plain lines (plain_lines.h) in bulk needs of the
// run time beside its statements: the buffers of its files, and a say in when
// a presenter looks at the console. kesti's bulk path and norvane's scan of
// plain lines use it.
#pragma once

#include <cstddef>
#include <string_view>

#include "textrt/runtime.h"

namespace textrt {

class BulkAccess {
 public:
  explicit BulkAccess(Runtime& rt) : rt_(rt) {}

  // The unread bytes in the buffer of an input file, valid until the next
  // operation on it, and the mark that takes the first n of them as read;
  // NumberedFiles::unread_bytes tells the rules. Raise as read_line does.
  std::string_view unread_bytes(double file_number);
  void skip_bytes(double file_number, std::size_t n);
  // unread_bytes for a program that takes plain lines where it can and reads
  // line by line otherwise: empty where unread_bytes would raise, so that the
  // read that follows raises in its own step.
  std::string_view unread_bytes_if_any(double file_number);
  // Counts a line taken from unread_bytes as read: the presenter hears of
  // every 1024th line read, however it was read.
  void count_line_read();
  // Of an output file: bytes that reached it and bytes in its buffer. 52 when
  // not open.
  OutputProgress output_progress(double file_number);

  // Lets a following presenter look at the console now, as after a run of
  // console statements: for a program that has just brought the console up
  // to date after work that left it alone. Cheap when no frame is due.
  void console_current();
  // While held, a presenter looks only at console_current(), not after
  // console statements or lines read: for a program whose console may show
  // a state that a later failure takes back.
  void hold_presenter(bool held);

 private:
  Runtime& rt_;
};

}  // namespace textrt
