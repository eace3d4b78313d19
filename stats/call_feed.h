// The scan's lines for the call reader, read on a thread of their own: the
// scan copies each line into a batch and hands full batches over through a
// small ring, so that its own thread pays the copy alone. Memory stays at the
// ring's few batches however long the log.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "stats/call_record.h"

namespace norvane {

// Whether the call reader runs beside the scan: kAuto when the process may
// use more than one processor.
enum class CallThread { kAuto, kOff, kOn };

class CallFeed {
 public:
  // Starts the reader's thread. `reader` is then read only through the feed
  // until drain returns, and after the feed is gone.
  explicit CallFeed(CallReader& reader);
  // Drains and ends the thread; a failure of the reader is then dropped, as
  // the feed goes only while the run is already ending.
  ~CallFeed();
  CallFeed(const CallFeed&) = delete;
  CallFeed& operator=(const CallFeed&) = delete;

  // A copy of `line` for the reader.
  void add(std::string_view line) {
    Batch& b = batches_[fill_];
    if (b.used + line.size() > b.bytes.size() || b.lines == kLines) {
      hand_over();
      make_room(line.size());
    }
    Batch& f = batches_[fill_];
    std::memcpy(f.bytes.data() + f.used, line.data(), line.size());
    f.used += line.size();
    f.ends[f.lines++] = static_cast<uint32_t>(f.used);
  }
  // Waits until the reader has read every line added. A failure of the
  // reader (an exception) is thrown here, on the scan's thread.
  void drain();

 private:
  static constexpr std::size_t kBatches = 8;
  static constexpr std::size_t kLines = 4096;
  static constexpr std::size_t kBytes = 256 * 1024;
  struct Batch {
    std::vector<char> bytes;
    std::array<uint32_t, kLines> ends{};
    std::size_t used = 0;
    std::size_t lines = 0;
  };

  void hand_over();
  void make_room(std::size_t n);
  void work();

  CallReader& reader_;
  std::array<Batch, kBatches> batches_;
  std::size_t fill_ = 0;  // the batch the scan fills, owned by the scan
  // Under mutex_: the batches handed over and not yet read, from `next_`.
  std::mutex mutex_;
  std::condition_variable handed_;
  std::condition_variable read_;
  std::size_t next_ = 0;
  std::size_t waiting_ = 0;
  bool busy_ = false;  // the reader is reading a batch
  bool ending_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace norvane
