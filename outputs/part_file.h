// An output written as it is made, into a temporary file beside its place,
// and put in place whole at the end: a reader sees the old file or the whole
// new one, never half of one. The files are made through the run's
// FileMaker (textrt/file_maker.h), as every other file of the outputs.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "textrt/file_maker.h"

namespace norvane {

class PartFile {
 public:
  PartFile() = default;
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // Creates "PATH.XXXXXX.part" beside `path`: an unpredictable name, made
  // exclusively and never through a link, mode 0600 until it is complete.
  // `files` must outlive the part file. Returns an empty text, or the reason
  // ("Permission denied").
  std::string open(const std::string& path, const textrt::FileMaker& files);
  // Appends bytes; they reach the file in blocks. A failure is kept for
  // `commit` to report.
  void write(std::string_view bytes);
  // Room for `n` bytes at the end of what is not yet written out, for a
  // writer that forms its bytes in place; `used` then takes the first `n` of
  // them, and writes a full block out.
  char* room(std::size_t n);
  void used(std::size_t n);
  // Writes out the rest, to the disk, gives the file mode 0666 less the
  // umask and renames it over `path`, unless `path` is a file of the run.
  // Returns an empty text, or the reason; on failure the part file is
  // removed and `path` left as it was.
  std::string commit();
  // Removes the part file, leaving `path` as it was.
  void abandon();

 private:
  void reserve_ahead();
  void flush();

  const textrt::FileMaker* files_ = nullptr;
  std::string path_;
  std::string part_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  int fd_ = -1;
  int error_ = 0;
  off_t written_ = 0;      // bytes that reached the file
  off_t reserved_ = 0;     // room taken for the file's first bytes
  off_t written_out_ = 0;  // bytes sent on to the disk before the sync
  bool reserving_ = true;
};

}  // namespace norvane
