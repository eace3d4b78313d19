// An output written as it is made, into a part file beside its place, and
// put in place whole at the end: a reader sees the old file or the whole new
// one, never half of one.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace norvane {

class PartFile {
 public:
  PartFile() = default;
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // Creates the part file in the folder of `path`: made exclusively under an
  // unpredictable name, never through a link, mode 0666 less the umask.
  // Returns an empty text, or the system's reason ("Permission denied").
  std::string open(const std::string& path);
  // Appends bytes; they reach the file in blocks. A failure is kept for
  // `commit` to report.
  void write(std::string_view bytes);
  // Room for `n` bytes at the end of what is not yet written out, for a
  // writer that forms its bytes in place; `used` then takes the first `n` of
  // them, and writes a full block out.
  char* room(std::size_t n);
  void used(std::size_t n);
  // Writes out the rest, to the disk, and renames the part file over `path`.
  // Returns an empty text, or the reason; on failure the part file is removed
  // and `path` left as it was.
  std::string commit();
  // Removes the part file, leaving `path` as it was.
  void abandon();

 private:
  void flush();

  std::string path_;
  std::string part_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace norvane
