// The table of numbered text files 1..255 behind the run time's file
// statements. Input streams through a fixed buffer and output is buffered,
// so memory stays the same however long a file is.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "textrt/error.h"
#include "textrt/file_maker.h"
#include "textrt/host_path.h"
#include "textrt/text.h"

namespace textrt {

// Runs close_one for each of `numbers`: a failure does not stop the others,
// and the first one is raised once all have been tried.
template <class Numbers, class Close>
void close_each(const Numbers& numbers, Close&& close_one) {
  int failure = 0;
  for (const auto& number : numbers) {
    try {
      close_one(number);
    } catch (const RuntimeError& e) {
      if (failure == 0) failure = e.number;
    }
  }
  if (failure != 0) raise_error(failure);
}

enum class FileMode;
struct OutputProgress;

inline constexpr int kMaxFileNumber = 255;

class NumberedFiles {
 public:
  // Every host call goes through `host`, which must outlive the files.
  NumberedFiles(EnvLookup environment, Host& host);
  ~NumberedFiles();  // closes every file, ignoring errors
  NumberedFiles(const NumberedFiles&) = delete;
  NumberedFiles& operator=(const NumberedFiles&) = delete;

  // Raises 52 for a number outside 1..255 or an empty path, 64/68 for a bad
  // name, 55 when the number is in use or, for output, the same host file is
  // open under another number; 75 for output onto a file this run has read
  // (a configuration, door list or log is never emptied by a name that maps
  // onto it); 75 for input from anything but a regular file (a folder, FIFO
  // or device, which could be read for ever) or for output onto a folder;
  // host failures as error_for_errno. Output never goes through a link at
  // the name: 75.
  void open(std::string_view path, int number, FileMode mode);

  // Opens for output a file that does not exist yet, made by `maker`
  // (exclusively, mode 0600 until it is closed, then complete_file_mode).
  // Returns false, with nothing made, when the name is taken (by a file, a
  // folder or a link); raises as open otherwise.
  bool open_new(std::string_view path, int number, const FileMaker& maker);

  // Opens for input, under `number`, the bytes `source` gives; read_line and
  // at_end read them by the same rules as a file's. Raises 52, 55.
  void open_source(int number, ByteSource source);

  // Takes an exclusive advisory lock (flock) on the open file, held until
  // this table ends, also after the file is closed. False when another
  // holds one; true also where the file system has no such locks. Raises 52.
  bool hold_lock(int number);

  // Whether the file at `host_path` (links followed) is one this run opened,
  // for input or for output, by file identity.
  bool is_run_file(const std::string& host_path) const;

  // The next line into `line`, reusing its storage; `line` is unchanged on
  // failure. CR or CR LF ends a line. A lone LF stays in the line, and so does
  // a CR right after it. NUL bytes are dropped. A Ctrl-Z followed by nothing
  // but Ctrl-Z ends the data; one with other bytes after it (a DOS editor's
  // end mark with later lines appended) is dropped and reading goes on, so
  // "AB" Ctrl-Z "CD" reads as "ABCD". Raises 52 not open, 62 nothing left or
  // open for output, 5 a line over 32767 bytes (its first 32768 bytes are
  // then consumed).
  void read_line(int number, Text& line);

  // True when no byte is left but Ctrl-Z bytes, if any. Deciding may read
  // past a run of Ctrl-Z bytes of any length; they are consumed, as read_line
  // would drop them or find the end there. Raises 52, 54.
  bool at_end(int number);

  // The unread bytes in the buffer of an input file as they stand, Ctrl-Z
  // included, for a caller that takes whole lines straight from it
  // (plain_lines.h). When less than a quarter of the buffer is left, that
  // part moves to the start and the buffer is filled up first, so a line is
  // seldom cut at the end. Empty only at the end of
  // the file. Valid until the next operation on the file. Raises 52 not open,
  // 54 open for output, host failures as error_for_errno.
  std::string_view unread_bytes(int number);
  // Marks the first n bytes of unread_bytes as read.
  void skip_bytes(int number, std::size_t n);

  // Raises 52 when the number is not open, 54 when it is open for input.
  void check_output(int number) const;
  // Appends to an output file's buffer (checked with check_output first);
  // raises 61, 75, 57 when a full buffer cannot be written out.
  void append(int number, std::string_view bytes);

  // Writes out and closes; a number that is not open is ignored. The file is
  // closed even when writing out fails, and the failure is then raised.
  void close(int number);
  // Closes every file; raises the first failure after all are closed.
  void close_all();

  // Length in bytes; an output file is written out first. Raises 52.
  int32_t length(int number);

  // Of an output file: the bytes this run got into it (a write-out that
  // failed counts what it wrote before the failure), the bytes waiting in
  // its buffer and the bytes an append can add without a write-out. Raises
  // 52.
  OutputProgress output_progress(int number) const;

 private:
  struct File;
  // open and open_new: `maker` set makes a new file, false when it exists.
  bool open_at(std::string_view path, int number, FileMode mode, const FileMaker* maker);
  void close_all_quietly() noexcept;     // for the destructor: errors are dropped
  File& open_file_at(int number) const;  // raises 52 when not open
  // append for bytes that do not fit the buffer: out of line, so that the
  // usual append stays a bounds check and a copy.
  [[gnu::noinline]] static void append_in_pieces(File& f, std::string_view bytes);

  struct FileIdentity {
    dev_t device;
    ino_t inode;
  };
  bool was_read(dev_t device, ino_t inode) const;
  static bool listed(const std::vector<FileIdentity>& files, dev_t device, ino_t inode);

  EnvLookup environment_;
  Host& host_;
  std::array<std::unique_ptr<File>, kMaxFileNumber + 1> files_;
  std::vector<FileIdentity> files_read_;     // every file opened for input
  std::vector<FileIdentity> files_written_;  // every file opened for output
  std::vector<int> locks_;                   // descriptors holding hold_lock's locks
  Text scratch_;                             // the line being collected
};

}  // namespace textrt
