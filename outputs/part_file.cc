#include "outputs/part_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

namespace norvane {

namespace {

constexpr std::size_t kBlock = 1 << 20;
// Room on the disk is taken ahead of the writes, as much again as is
// written, within these bounds.
constexpr off_t kLeastReserve = off_t{1} << 20;
constexpr off_t kMostReserve = off_t{32} << 20;
// The bytes written that are sent on to the disk at a time while the file
// is written, so that the sync at the end waits for little more than the last.
constexpr off_t kWriteOutStep = off_t{32} << 20;
constexpr int kNameTries = 16;

// Six characters no other process can foresee.
std::string unpredictable_part() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string part(6, 'x');
  for (char& c : part) c = kLetters[random() % (sizeof kLetters - 1)];
  return part;
}

}  // namespace

PartFile::~PartFile() { abandon(); }

std::string PartFile::open(const std::string& path, const textrt::FileMaker& files) {
  abandon();
  files_ = &files;
  path_ = path;
  error_ = 0;
  for (int attempt = 1;; ++attempt) {
    part_ = path + "." + unpredictable_part() + ".part";
    const int error = files.create_new(part_, fd_);
    if (error == 0) break;
    fd_ = -1;
    part_.clear();
    if (error != EEXIST || attempt == kNameTries) return textrt::failure_reason(error);
  }
  capacity_ = 2 * kBlock;  // a block and the line that fills it
  buffer_ = std::make_unique<char[]>(capacity_);
  size_ = 0;
  written_ = reserved_ = written_out_ = 0;
  reserving_ = true;
  return "";
}

// A file given its blocks as it grows costs the system more per write than
// one written into room taken ahead. Where the file system cannot take
// room, or has not that much, the file goes on without, and what was taken
// beyond its bytes is given back at once: it never holds room another file
// of the run may need.
void PartFile::reserve_ahead() {
  const off_t end = written_ + static_cast<off_t>(size_);
  if (!reserving_ || end <= reserved_) return;
  const off_t length = std::max(std::clamp(written_, kLeastReserve, kMostReserve), end - reserved_);
  textrt::Host& host = files_->host();
  if (host.reserve(fd_, reserved_, length) == 0) {
    reserved_ += length;
    return;
  }
  reserving_ = false;
  error_ = host.truncate(fd_, written_);
  reserved_ = written_;
}

void PartFile::flush() {
  if (error_ == 0 && size_ > 0) reserve_ahead();
  if (error_ == 0 && size_ > 0) {
    error_ = files_->write_all(fd_, std::string_view(buffer_.get(), size_));
    written_ += static_cast<off_t>(size_);
    // Only a start: the sync in commit is what makes the file durable, and
    // tells a failure of the writing.
    if (error_ == 0 && written_ - written_out_ >= kWriteOutStep) {
      files_->host().start_writing_out(fd_, written_out_, written_ - written_out_);
      written_out_ = written_;
    }
  }
  size_ = 0;
}

char* PartFile::room(std::size_t n) {
  if (size_ + n > capacity_) {
    if (fd_ >= 0) flush();
    size_ = 0;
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
  if (fd_ < 0) return textrt::failure_reason(EBADF);
  flush();
  int error = error_;
  textrt::Host& host = files_->host();
  // The room taken beyond the last byte goes back before the file is synced.
  if (error == 0 && reserved_ > written_) error = host.truncate(fd_, written_);
  if (error == 0) error = files_->flush(fd_);
  if (error == 0) error = host.set_mode(fd_, textrt::complete_file_mode());
  if (const int closed = host.close(fd_); error == 0) error = closed;
  fd_ = -1;
  if (error == 0 && files_->is_kept(path_)) error = textrt::kKeptFile;
  if (error == 0) error = files_->rename(part_, path_);
  if (error != 0) {
    host.unlink(part_);
    part_.clear();
    return textrt::failure_reason(error);
  }
  part_.clear();
  return "";
}

void PartFile::abandon() {
  if (fd_ >= 0) files_->host().close(fd_);
  fd_ = -1;
  if (!part_.empty()) files_->host().unlink(part_);
  part_.clear();
  size_ = 0;
}

}  // namespace norvane
