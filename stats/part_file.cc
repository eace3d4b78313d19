/*
 * Collects output in a memory buffer and sends it in blocks to a temporary file that commit
 * renames over the target. Call open first, then write, or room followed by used, and commit last;
 * without a commit the destructor discards the part file. The first error stays in error_, and
 * flush then drops its bytes.
 */
#include "stats/part_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace norvane {

namespace {

constexpr std::size_t kBlock = 1 << 18;

std::string failure(int error) { return std::strerror(error); }

}  // namespace

PartFile::~PartFile() { abandon(); }

std::string PartFile::open(const std::string& path) {
  abandon();
  path_ = path;
  part_ = path + ".XXXXXX";
  error_ = 0;
  fd_ = ::mkostemp(part_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    part_.clear();
    return failure(error);
  }
  // mkostemp creates the file with mode 0600, so the usual mode is set by hand; the umask can be
  // read only by setting it. With 022 the file gets 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd_, 0666 & ~mask) != 0) error_ = errno;
  capacity_ = 2 * kBlock;  // a block and the line that fills it
  buffer_ = std::make_unique<char[]>(capacity_);
  size_ = 0;
  return "";
}

void PartFile::flush() {
  std::string_view bytes(buffer_.get(), size_);
  while (!bytes.empty() && error_ == 0) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno != EINTR) error_ = errno;
    if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  size_ = 0;
}

char* PartFile::room(std::size_t n) {
  // used leaves fewer than 262144 bytes pending, so after open a request up to that size fits the
  // 524288 without a flush here.
  if (size_ + n > capacity_) {
    if (fd_ >= 0) flush();
    size_ = 0;
    // The buffer was just emptied, so a larger one can replace it without copying.
    if (n > capacity_) {
      capacity_ = n;
      buffer_ = std::make_unique<char[]>(capacity_);
    }
  }
  return buffer_.get() + size_;
}

void PartFile::used(std::size_t n) {
  size_ += n;
  if (fd_ < 0) {
    size_ = 0;
  } else if (size_ >= kBlock) {
    flush();
  }
}

void PartFile::write(std::string_view bytes) {
  std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
  used(bytes.size());
}

std::string PartFile::commit() {
  if (fd_ < 0) return failure(EBADF);
  flush();
  int error = error_;
  if (error == 0 && ::fsync(fd_) != 0) error = errno;
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error == 0 && std::rename(part_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(part_.c_str());
    part_.clear();
    return failure(error);
  }
  part_.clear();
  return "";
}

void PartFile::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!part_.empty()) ::unlink(part_.c_str());
  part_.clear();
  size_ = 0;
}

}  // namespace norvane
