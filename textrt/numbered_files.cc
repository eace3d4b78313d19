#include "textrt/numbered_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textrt/error.h"
#include "textrt/runtime.h"

namespace textrt {

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;
constexpr unsigned char kCtrlZ = 26;

// The bytes that end a line or are not copied as they stand.
bool is_special(unsigned char c) { return c == '\r' || c == '\n' || c == 0 || c == kCtrlZ; }

// The first special byte in [p, stop), or stop. Sixteen bytes at a time where
// the processor allows, as lines are mostly ordinary bytes: every special
// byte is at most 26, so one unsigned comparison finds the candidates, and
// the rare ordinary byte below 27 (a tab) is passed over.
const unsigned char* find_special(const unsigned char* p, const unsigned char* stop) {
#if defined(__SSE2__)
  const __m128i highest = _mm_set1_epi8(static_cast<char>(kCtrlZ));
  for (; stop - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned low =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, highest), v)));
    for (; low != 0; low &= low - 1) {
      const unsigned char* candidate = p + __builtin_ctz(low);
      if (is_special(*candidate)) return candidate;
    }
  }
#endif
  while (p < stop && !is_special(*p)) ++p;
  return p;
}

// Why a host call failed, as a run-time error: ENOENT means a missing file
// when the directory holding it exists, otherwise a missing path.
int open_failure(Host& host, int err, const std::string& host_path) {
  if (err != ENOENT) return error_for_errno(err, kFileNotFound);
  std::size_t slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return kFileNotFound;
  std::string dir = slash == 0 ? "/" : host_path.substr(0, slash);
  struct stat st;
  if (host.stat(dir, st, /*follow_links=*/true) == 0 && S_ISDIR(st.st_mode)) return kFileNotFound;
  return kPathNotFound;
}

}  // namespace

struct NumberedFiles::File {
  FileMode mode;
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  std::unique_ptr<unsigned char[]> buffer{new unsigned char[kBufferSize]};
  std::size_t begin = 0;  // input: next unread byte; output: unused
  std::size_t end = 0;    // input: bytes in the buffer; output: bytes pending
  int64_t written = 0;    // output: bytes that reached the file
  bool made = false;      // output: made new with mode 0600, given its mode when closed
  Host* host = nullptr;   // the run's, reached only to fill, top up and flush
  ByteSource source;      // input not from a host file: its bytes come from here

  // Input: up to n bytes into p from the descriptor or the source; 0 or the
  // errno.
  int read_some(unsigned char* p, std::size_t n, std::size_t& got) {
    if (source) {
      got = source(p, n);
      return 0;
    }
    return host->read(fd, p, n, got);
  }

  // Input: makes a byte available unless the file is exhausted. The end is
  // not remembered: a log that grows while it is read goes on.
  bool fill() { return begin < end || refill(); }

  // Input: reads a buffer anew; false at the end of the file.
  [[gnu::noinline]] bool refill() {
    begin = end = 0;
    std::size_t got = 0;
    if (const int err = read_some(buffer.get(), kBufferSize, got)) {
      raise_error(error_for_errno(err, kDeviceIOError));
    }
    end = got;
    return got > 0;
  }

  // Input: when less than a quarter of the buffer is unread, moves the
  // unread bytes to its start and reads as many as fit after them.
  void top_up() {
    if (end - begin >= kBufferSize / 4) return;
    std::memmove(buffer.get(), buffer.get() + begin, end - begin);
    end -= begin;
    begin = 0;
    std::size_t got = 0;
    if (const int err = read_some(buffer.get() + end, kBufferSize - end, got)) {
      raise_error(error_for_errno(err, kDeviceIOError));
    }
    end += got;
  }

  // Input: the next readable byte without consuming it; none at the end of
  // the data. A Ctrl-Z is never readable: followed by nothing but Ctrl-Z it
  // ends the data, followed by anything else it is dropped. Either way a run
  // of them is consumed here, a buffer at a time, however long it is.
  bool peek(unsigned char& c) {
    for (;;) {
      if (!fill()) return false;
      c = buffer[begin];
      if (c != kCtrlZ) return true;
      while (begin < end && buffer[begin] == kCtrlZ) ++begin;
    }
  }

  // Output: writes the pending bytes to the file. The bytes are dropped when
  // that fails, so a later close does not fail the same way again.
  [[gnu::noinline]] void flush() {
    if (end == 0) return;
    std::size_t put = 0;
    const int err =
        host->write(fd, std::string_view(reinterpret_cast<const char*>(buffer.get()), end), put);
    written += static_cast<int64_t>(put);
    end = 0;
    if (err != 0) raise_error(error_for_errno(err, kDeviceIOError));
  }
};

NumberedFiles::NumberedFiles(EnvLookup environment, Host& host)
    : environment_(std::move(environment)), host_(host) {
  scratch_.reserve(kMaxTextLength + 1);
}

NumberedFiles::~NumberedFiles() {
  close_all_quietly();
  for (int fd : locks_) host_.close(fd);
}

void NumberedFiles::open(std::string_view path, int number, FileMode mode) {
  open_at(path, number, mode, nullptr);
}

bool NumberedFiles::open_new(std::string_view path, int number, const FileMaker& maker) {
  return open_at(path, number, FileMode::Output, &maker);
}

bool NumberedFiles::open_at(std::string_view path, int number, FileMode mode,
                            const FileMaker* maker) {
  if (number < 1 || number > kMaxFileNumber || path.empty()) raise_error(kBadFileNameOrNumber);
  std::string host = resolve_path(path, environment_, /*wildcards=*/false, host_);
  if (files_[number]) raise_error(kFileAlreadyOpen);

  struct stat st;
  if (maker != nullptr && host_.stat(host, st, /*follow_links=*/false) == 0) return false;
  if (mode == FileMode::Output && host_.stat(host, st, /*follow_links=*/true) == 0) {
    for (const auto& other : files_) {
      if (other && other->device == st.st_dev && other->inode == st.st_ino) {
        raise_error(kFileAlreadyOpen);
      }
    }
    if (was_read(st.st_dev, st.st_ino)) raise_error(kPathFileAccessError);
  }

  // Input comes only from a regular file: a folder cannot be read, and a
  // FIFO or a device need not ever end. O_NONBLOCK keeps the open itself from
  // waiting for a FIFO's writer until the kind is known.
  int fd = -1;
  if (maker != nullptr) {
    if (const int err = maker->create_new(host, fd); err != 0) {
      if (err == EEXIST) return false;
      raise_error(open_failure(host_, err, host));
    }
  } else {
    int flags = mode == FileMode::Input ? (O_RDONLY | O_NONBLOCK)
                                        : (O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
    if (const int err = host_.open(host, flags, 0666, fd); err != 0) {
      // O_NOFOLLOW refuses a link at the name itself: access refused.
      struct stat link;
      if (err == ELOOP && mode == FileMode::Output &&
          host_.stat(host, link, /*follow_links=*/false) == 0 && S_ISLNK(link.st_mode)) {
        raise_error(kPathFileAccessError);
      }
      raise_error(open_failure(host_, err, host));
    }
  }
  const bool usable = host_.stat_open(fd, st) == 0 &&
                      (mode == FileMode::Input ? S_ISREG(st.st_mode) && host_.set_blocking(fd) == 0
                                               : !S_ISDIR(st.st_mode));
  if (!usable) {
    host_.close(fd);
    raise_error(kPathFileAccessError);
  }
  auto file = std::make_unique<File>();
  file->host = &host_;
  file->mode = mode;
  file->fd = fd;
  file->device = st.st_dev;
  file->inode = st.st_ino;
  file->made = maker != nullptr;
  files_[number] = std::move(file);
  std::vector<FileIdentity>& seen = mode == FileMode::Input ? files_read_ : files_written_;
  if (!listed(seen, st.st_dev, st.st_ino)) seen.push_back({st.st_dev, st.st_ino});
  return true;
}

void NumberedFiles::open_source(int number, ByteSource source) {
  if (number < 1 || number > kMaxFileNumber) raise_error(kBadFileNameOrNumber);
  if (files_[number]) raise_error(kFileAlreadyOpen);
  auto file = std::make_unique<File>();
  file->mode = FileMode::Input;
  file->source = std::move(source);
  files_[number] = std::move(file);
}

bool NumberedFiles::hold_lock(int number) {
  const File& f = open_file_at(number);
  // A descriptor of its own holds the lock after the file is closed: a lock
  // belongs to the open file, which the duplicate keeps open.
  int fd = -1;
  if (const int err = host_.lock(f.fd, fd); err != 0) return err != EWOULDBLOCK;
  locks_.push_back(fd);
  return true;
}

bool NumberedFiles::listed(const std::vector<FileIdentity>& files, dev_t device, ino_t inode) {
  return std::any_of(files.begin(), files.end(),
                     [&](const FileIdentity& f) { return f.device == device && f.inode == inode; });
}

bool NumberedFiles::is_run_file(const std::string& host_path) const {
  struct stat st;
  return host_.stat(host_path, st, /*follow_links=*/true) == 0 &&
         (listed(files_read_, st.st_dev, st.st_ino) ||
          listed(files_written_, st.st_dev, st.st_ino));
}

bool NumberedFiles::was_read(dev_t device, ino_t inode) const {
  return listed(files_read_, device, inode);
}

NumberedFiles::File& NumberedFiles::open_file_at(int number) const {
  if (number < 1 || number > kMaxFileNumber || !files_[number]) {
    raise_error(kBadFileNameOrNumber);
  }
  return *files_[number];
}

void NumberedFiles::read_line(int number, Text& line) {
  File& f = open_file_at(number);
  if (f.mode != FileMode::Input) raise_error(kInputPastEnd);
  unsigned char c;
  if (!f.peek(c)) raise_error(kInputPastEnd);

  // The usual line: ordinary bytes and its CR, with the byte after the CR
  // in the buffer too, goes straight into `line`. A Ctrl-Z after the CR may
  // stand before its LF: the loop below passes over it.
  {
    const unsigned char* p = f.buffer.get() + f.begin;
    const unsigned char* stop = f.buffer.get() + f.end;
    const unsigned char* q = find_special(p, stop);
    std::size_t n = static_cast<std::size_t>(q - p);
    if (q + 1 < stop && *q == '\r' && q[1] != kCtrlZ && n <= kMaxTextLength) {
      f.begin += n + (q[1] == '\n' ? 2 : 1);
      line.assign(reinterpret_cast<const char*>(p), n);
      return;
    }
  }

  scratch_.clear();
  bool after_lf = false;
  while (f.peek(c)) {
    const unsigned char* p = f.buffer.get() + f.begin;
    const unsigned char* stop = f.buffer.get() + f.end;
    // Ordinary bytes go over in one run.
    const unsigned char* q = find_special(p, stop);
    if (q > p) {
      std::size_t n = static_cast<std::size_t>(q - p);
      if (scratch_.size() + n > kMaxTextLength) {
        f.begin += kMaxTextLength + 1 - scratch_.size();
        raise_error(kIllegalFunctionCall);
      }
      scratch_.append(reinterpret_cast<const char*>(p), n);
      f.begin += n;
      after_lf = false;
      continue;
    }
    ++f.begin;
    if (c == 0) continue;
    if (c == '\r' && !after_lf) {
      unsigned char next;
      if (f.peek(next) && next == '\n') ++f.begin;
      line.assign(scratch_);
      return;
    }
    if (scratch_.size() == kMaxTextLength) raise_error(kIllegalFunctionCall);
    scratch_.push_back(static_cast<char>(c));
    after_lf = c == '\n';
  }
  line.assign(scratch_);
}

bool NumberedFiles::at_end(int number) {
  File& f = open_file_at(number);
  if (f.mode != FileMode::Input) raise_error(kBadFileMode);
  unsigned char c;
  return !f.peek(c);
}

std::string_view NumberedFiles::unread_bytes(int number) {
  File& f = open_file_at(number);
  if (f.mode != FileMode::Input) raise_error(kBadFileMode);
  f.top_up();
  return std::string_view(reinterpret_cast<const char*>(f.buffer.get() + f.begin), f.end - f.begin);
}

void NumberedFiles::skip_bytes(int number, std::size_t n) { files_[number]->begin += n; }

void NumberedFiles::check_output(int number) const {
  if (open_file_at(number).mode != FileMode::Output) raise_error(kBadFileMode);
}

void NumberedFiles::append(int number, std::string_view bytes) {
  File& f = *files_[number];
  if (bytes.size() <= kBufferSize - f.end) {  // the usual case: it fits
    if (bytes.empty()) return;                // also an empty view without data
    std::memcpy(f.buffer.get() + f.end, bytes.data(), bytes.size());
    f.end += bytes.size();
    return;
  }
  append_in_pieces(f, bytes);
}

void NumberedFiles::append_in_pieces(File& f, std::string_view bytes) {
  while (!bytes.empty()) {
    if (f.end == kBufferSize) f.flush();
    std::size_t n = std::min(bytes.size(), kBufferSize - f.end);
    std::memcpy(f.buffer.get() + f.end, bytes.data(), n);
    f.end += n;
    bytes.remove_prefix(n);
  }
}

void NumberedFiles::close(int number) {
  if (number < 1 || number > kMaxFileNumber || !files_[number]) return;
  std::unique_ptr<File> f = std::move(files_[number]);
  int failure = 0;
  if (f->mode == FileMode::Output) {
    try {
      f->flush();
    } catch (const RuntimeError& e) {
      failure = e.number;
    }
  }
  // A file made new is complete once closed: it gets the mode of a complete file.
  if (const int err = f->made ? host_.set_mode(f->fd, complete_file_mode()) : 0;
      err != 0 && failure == 0) {
    failure = error_for_errno(err, kDeviceIOError);
  }
  if (const int err = f->fd >= 0 ? host_.close(f->fd) : 0; err != 0 && failure == 0) {
    failure = error_for_errno(err, kDeviceIOError);
  }
  if (failure != 0) raise_error(failure);
}

void NumberedFiles::close_all() {
  static constexpr auto kEveryNumber = [] {
    std::array<int, kMaxFileNumber> numbers{};
    for (int n = 1; n <= kMaxFileNumber; ++n) numbers[n - 1] = n;
    return numbers;
  }();
  close_each(kEveryNumber, [this](int n) { close(n); });
}

void NumberedFiles::close_all_quietly() noexcept {
  for (int n = 1; n <= kMaxFileNumber; ++n) {
    try {
      close(n);
    } catch (const RuntimeError&) {
    }
  }
}

OutputProgress NumberedFiles::output_progress(int number) const {
  const File& f = open_file_at(number);
  return {f.written, static_cast<int64_t>(f.end), static_cast<int64_t>(kBufferSize - f.end)};
}

int32_t NumberedFiles::length(int number) {
  File& f = open_file_at(number);
  if (f.mode == FileMode::Output) f.flush();
  struct stat st;
  if (const int err = host_.stat_open(f.fd, st)) raise_error(error_for_errno(err, kDeviceIOError));
  return static_cast<int32_t>(st.st_size);
}

}  // namespace textrt
