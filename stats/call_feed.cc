#include "stats/call_feed.h"

namespace norvane {

CallFeed::CallFeed(CallReader& reader) : reader_(reader) {
  for (Batch& b : batches_) b.bytes.resize(kBytes);
  thread_ = std::thread([this] { work(); });
}

CallFeed::~CallFeed() {
  hand_over();
  {
    std::unique_lock lock(mutex_);
    ending_ = true;
  }
  handed_.notify_one();
  thread_.join();
}

void CallFeed::hand_over() {
  if (batches_[fill_].lines == 0) return;
  std::unique_lock lock(mutex_);
  ++waiting_;
  handed_.notify_one();
  // The next batch to fill is free once the reader has left it.
  read_.wait(lock, [&] { return waiting_ + (busy_ ? 1 : 0) < kBatches; });
  fill_ = (fill_ + 1) % kBatches;
}

void CallFeed::make_room(std::size_t n) {
  Batch& b = batches_[fill_];
  // A line longer than a batch gets a batch of its own.
  if (b.bytes.size() < n) b.bytes.resize(n);
}

void CallFeed::drain() {
  hand_over();
  std::unique_lock lock(mutex_);
  read_.wait(lock, [&] { return waiting_ == 0 && !busy_; });
  if (failure_) {
    std::exception_ptr failure = failure_;
    failure_ = nullptr;
    std::rethrow_exception(failure);
  }
}

void CallFeed::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    handed_.wait(lock, [&] { return waiting_ > 0 || ending_; });
    if (waiting_ == 0) return;
    Batch& b = batches_[next_];
    --waiting_;
    busy_ = true;
    const bool failed = failure_ != nullptr;
    lock.unlock();
    // After a failure the rest is only passed over, for drain to report.
    if (!failed) {
      try {
        uint32_t start = 0;
        for (std::size_t i = 0; i < b.lines; ++i) {
          reader_.read_line(std::string_view(b.bytes.data() + start, b.ends[i] - start));
          start = b.ends[i];
        }
      } catch (...) {
        lock.lock();
        failure_ = std::current_exception();
        lock.unlock();
      }
    }
    b.used = 0;
    b.lines = 0;
    lock.lock();
    busy_ = false;
    next_ = (next_ + 1) % kBatches;
    read_.notify_one();
  }
}

}  // namespace norvane
