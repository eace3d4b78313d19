// Deflating a file on several threads into one raw deflate stream, and the
// libzip source that hands that stream to libzip as already compressed.
//
// The file is cut into chunks of kChunkBytes. Each chunk is deflated on its
// own, primed with the 32 KiB of the file before it, and ends on a byte
// boundary (a sync flush; the last chunk ends the stream), so the chunks
// joined in order are one deflate stream. The cut does not depend on the
// number of threads: every number gives the same bytes.
#pragma once

#include <zip.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "textrt/host.h"

namespace pkzip {

inline constexpr std::size_t kChunkBytes = 128 * 1024;
inline constexpr std::size_t kDictionaryBytes = 32 * 1024;
// zip -6 is the level to match; 7 comes out a little smaller than zip's
// archive of a callers log for little more time.
inline constexpr int kDeflateLevel = 7;
// Threads beyond this are refused on the command line. The chunks in flight
// are two more than the threads, at most kMaxChunksInFlight: enough to keep
// every thread busy, and few enough that the memory stays near what a file
// of a few megabytes takes however large the file (50 MB at 64 threads).
inline constexpr int kMaxThreads = 64;
inline constexpr int kMaxChunksInFlight = 48;

// The processors this process may run on (its affinity mask), at least 1.
int processors_available();

// Reads `fd` from its current offset to its end and yields the raw deflate
// stream of its bytes. Not thread-safe itself: one reader calls read().
class ParallelDeflate {
 public:
  ParallelDeflate(int fd, int threads);
  ~ParallelDeflate();
  ParallelDeflate(const ParallelDeflate&) = delete;
  ParallelDeflate& operator=(const ParallelDeflate&) = delete;

  // Copies up to `size` bytes of the stream to `out`. Returns the count, 0
  // once the stream has ended, -1 on failure (then problem() says why).
  std::int64_t read(unsigned char* out, std::size_t size);

  bool finished() const { return finished_; }
  std::uint32_t crc() const { return crc_; }
  std::uint64_t bytes_in() const { return bytes_in_; }
  std::uint64_t bytes_out() const { return bytes_out_; }
  // What failed: zip_error code (ZIP_ER_READ or ZIP_ER_ZLIB) and errno.
  int problem() const { return problem_; }
  int system_error() const { return system_error_; }

 private:
  struct Chunk;
  void fill_window();
  bool read_chunk(Chunk& chunk);
  void work();
  void stop_workers();

  int fd_;
  std::vector<std::unique_ptr<Chunk>> window_;  // chunk n in window_[n % size]
  std::vector<unsigned char> dictionary_;       // the last bytes read so far
  int carried_ = -1;                            // a byte read ahead, or -1
  bool input_ended_ = false;

  // Chunk numbers: read from the file up to next_read_, taken by a worker up
  // to next_job_, handed out up to next_out_.
  std::uint64_t next_read_ = 0;
  std::uint64_t next_job_ = 0;
  std::uint64_t next_out_ = 0;
  std::size_t out_pos_ = 0;

  bool finished_ = false;
  std::uint32_t crc_ = 0;
  std::uint64_t bytes_in_ = 0;
  std::uint64_t bytes_out_ = 0;
  int problem_ = 0;
  int system_error_ = 0;

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable chunk_done_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// A libzip source for the file at `path` (opened now) whose data is its
// deflate stream made on `threads` threads: libzip stores it as it comes,
// with the CRC and sizes the source reports once it has been read. Returns
// nullptr with the reason in `problem` when the file cannot be opened. The
// file is opened, looked at and closed through `host`; the deflate reads its
// descriptor.
zip_source_t* parallel_deflate_source(zip_t* archive, const std::string& path, int threads,
                                      std::string& problem,
                                      textrt::Host& host = textrt::Host::posix());

}  // namespace pkzip
