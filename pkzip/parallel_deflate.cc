#include "pkzip/parallel_deflate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

#include "textrt/processors.h"

namespace pkzip {

int processors_available() { return textrt::processors_allowed(); }

struct ParallelDeflate::Chunk {
  enum State { Free, Waiting, Working, Done, Failed };
  State state = Free;
  std::uint64_t number = 0;
  bool last = false;
  // The dictionary, then the chunk's own bytes.
  std::vector<unsigned char> input;
  std::size_t dictionary_size = 0;
  std::size_t data_size = 0;
  std::vector<unsigned char> output;
  std::size_t output_size = 0;
  std::uint32_t crc = 0;
};

namespace {

// Deflates one chunk with `stream` (raw deflate, reset here): primed with the
// dictionary, ended by a sync flush or, for the last, by the stream's end.
bool deflate_chunk(z_stream& stream, std::vector<unsigned char>& input, std::size_t dictionary,
                   std::size_t size, bool last, std::vector<unsigned char>& output,
                   std::size_t& output_size) {
  if (deflateReset(&stream) != Z_OK) return false;
  if (dictionary > 0 &&
      deflateSetDictionary(&stream, input.data(), static_cast<uInt>(dictionary)) != Z_OK) {
    return false;
  }
  // The bound plus the flush's empty stored block; grown should it not do.
  output.resize(deflateBound(&stream, static_cast<uLong>(size)) + 16);
  stream.next_in = input.data() + dictionary;
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = output.data();
  stream.avail_out = static_cast<uInt>(output.size());
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    const int status = deflate(&stream, flush);
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
    if (last ? status == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0) break;
    const std::size_t used = output.size() - stream.avail_out;
    output.resize(output.size() * 2);
    stream.next_out = output.data() + used;
    stream.avail_out = static_cast<uInt>(output.size() - used);
  }
  output_size = output.size() - stream.avail_out;
  return true;
}

}  // namespace

ParallelDeflate::ParallelDeflate(int fd, int threads) : fd_(fd) {
  threads = std::clamp(threads, 1, kMaxThreads);
  const int in_flight = std::min(threads + 2, kMaxChunksInFlight);
  for (int i = 0; i < in_flight; ++i) window_.push_back(std::make_unique<Chunk>());
  dictionary_.reserve(kDictionaryBytes);
  try {
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
  } catch (...) {
    stop_workers();  // those already started, before the failure is passed on
    throw;
  }
}

ParallelDeflate::~ParallelDeflate() { stop_workers(); }

void ParallelDeflate::stop_workers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
}

// Fills `chunk` with the dictionary and the next kChunkBytes of the file.
// The chunk is the last when the file ends within it; a full chunk reads
// one byte ahead to know, and carries it into the next.
bool ParallelDeflate::read_chunk(Chunk& chunk) {
  chunk.input.resize(kDictionaryBytes + kChunkBytes);
  chunk.dictionary_size = dictionary_.size();
  std::memcpy(chunk.input.data(), dictionary_.data(), dictionary_.size());
  unsigned char* data = chunk.input.data() + chunk.dictionary_size;
  std::size_t size = 0;
  if (carried_ >= 0) {
    data[size++] = static_cast<unsigned char>(carried_);
    carried_ = -1;
  }
  while (size < kChunkBytes) {
    const ssize_t got = ::read(fd_, data + size, kChunkBytes - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem_ = ZIP_ER_READ;
      system_error_ = errno;
      return false;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  if (size == kChunkBytes) {
    unsigned char ahead = 0;
    ssize_t got;
    while ((got = ::read(fd_, &ahead, 1)) < 0 && errno == EINTR) {
    }
    if (got < 0) {
      problem_ = ZIP_ER_READ;
      system_error_ = errno;
      return false;
    }
    if (got == 1) carried_ = ahead;
  }
  chunk.data_size = size;
  chunk.last = carried_ < 0;
  // The next chunk's dictionary: the last kDictionaryBytes of the file so far.
  if (size >= kDictionaryBytes) {
    dictionary_.assign(data + size - kDictionaryBytes, data + size);
  } else {
    dictionary_.insert(dictionary_.end(), data, data + size);
    if (dictionary_.size() > kDictionaryBytes) {
      dictionary_.erase(dictionary_.begin(),
                        dictionary_.end() - static_cast<std::ptrdiff_t>(kDictionaryBytes));
    }
  }
  return true;
}

// Reads chunks into the free places of the window and hands them to the
// workers. Only the reading thread touches a Free chunk.
void ParallelDeflate::fill_window() {
  while (!input_ended_ && next_read_ - next_out_ < window_.size()) {
    Chunk& chunk = *window_[next_read_ % window_.size()];
    if (!read_chunk(chunk)) return;
    chunk.number = next_read_;
    {
      std::lock_guard lock(mutex_);
      chunk.state = Chunk::Waiting;
      ++next_read_;
    }
    work_ready_.notify_one();
    if (chunk.last) input_ended_ = true;
  }
}

void ParallelDeflate::work() {
  z_stream stream{};
  const bool ready =
      deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [this] { return stopping_ || next_job_ < next_read_; });
    if (stopping_) break;
    Chunk& chunk = *window_[next_job_ % window_.size()];
    ++next_job_;
    chunk.state = Chunk::Working;
    lock.unlock();
    bool done = false;
    try {
      done = ready && deflate_chunk(stream, chunk.input, chunk.dictionary_size, chunk.data_size,
                                    chunk.last, chunk.output, chunk.output_size);
    } catch (const std::bad_alloc&) {
      done = false;  // told as a failed chunk, like zlib's own lack of memory
    }
    if (done) {
      chunk.crc = static_cast<std::uint32_t>(
          crc32(0, chunk.input.data() + chunk.dictionary_size, static_cast<uInt>(chunk.data_size)));
    }
    lock.lock();
    chunk.state = done ? Chunk::Done : Chunk::Failed;
    chunk_done_.notify_all();
  }
  if (ready) deflateEnd(&stream);
}

std::int64_t ParallelDeflate::read(unsigned char* out, std::size_t size) {
  std::size_t copied = 0;
  while (copied < size && !finished_) {
    fill_window();
    if (problem_ != 0) return -1;
    Chunk& chunk = *window_[next_out_ % window_.size()];
    {
      std::unique_lock lock(mutex_);
      chunk_done_.wait(lock,
                       [&] { return chunk.state == Chunk::Done || chunk.state == Chunk::Failed; });
    }
    if (chunk.state == Chunk::Failed) {
      problem_ = ZIP_ER_ZLIB;
      return -1;
    }
    const std::size_t n = std::min(size - copied, chunk.output_size - out_pos_);
    std::memcpy(out + copied, chunk.output.data() + out_pos_, n);
    copied += n;
    out_pos_ += n;
    if (out_pos_ == chunk.output_size) {
      crc_ = static_cast<std::uint32_t>(
          crc32_combine(crc_, chunk.crc, static_cast<z_off_t>(chunk.data_size)));
      bytes_in_ += chunk.data_size;
      bytes_out_ += chunk.output_size;
      finished_ = chunk.last;
      out_pos_ = 0;
      std::lock_guard lock(mutex_);
      chunk.state = Chunk::Free;
      ++next_out_;
    }
  }
  return static_cast<std::int64_t>(copied);
}

namespace {

// The source's state: the open file, and the deflate of it while libzip reads.
struct DeflateSource {
  textrt::Host* host = nullptr;
  int fd = -1;
  int threads = 1;
  time_t mtime = 0;
  std::uint64_t size = 0;
  std::unique_ptr<ParallelDeflate> deflate;
  // Kept once the stream has been read through, for the stat libzip asks for
  // after the data.
  bool complete = false;
  std::uint32_t crc = 0;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  zip_error_t error;
};

zip_int64_t deflate_source_command(DeflateSource* s, void* data, zip_uint64_t length,
                                   zip_source_cmd_t command) {
  switch (command) {
    case ZIP_SOURCE_OPEN:
      if (::lseek(s->fd, 0, SEEK_SET) != 0) {
        zip_error_set(&s->error, ZIP_ER_SEEK, errno);
        return -1;
      }
      s->complete = false;
      s->deflate = std::make_unique<ParallelDeflate>(s->fd, s->threads);
      return 0;
    case ZIP_SOURCE_READ: {
      if (!s->deflate) {
        zip_error_set(&s->error, ZIP_ER_INTERNAL, 0);
        return -1;
      }
      const std::int64_t got = s->deflate->read(static_cast<unsigned char*>(data), length);
      if (got < 0) {
        zip_error_set(&s->error, s->deflate->problem(), s->deflate->system_error());
        return -1;
      }
      if (s->deflate->finished()) {
        s->complete = true;
        s->crc = s->deflate->crc();
        s->bytes_in = s->deflate->bytes_in();
        s->bytes_out = s->deflate->bytes_out();
      }
      return got;
    }
    case ZIP_SOURCE_CLOSE:
      s->deflate.reset();
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &s->error);
      if (st == nullptr) return -1;
      zip_stat_init(st);
      st->valid = ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
      st->comp_method = ZIP_CM_DEFLATE;
      st->encryption_method = ZIP_EM_NONE;
      st->mtime = s->mtime;
      if (s->complete) {
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
        st->size = s->bytes_in;
        st->comp_size = s->bytes_out;
        st->crc = s->crc;
      } else {
        // The size as the file is now, for libzip to choose the entry's
        // format; the stream's own count replaces it once read.
        st->valid |= ZIP_STAT_SIZE;
        st->size = s->size;
      }
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_FREE:
      s->deflate.reset();
      s->host->close(s->fd);
      zip_error_fini(&s->error);
      delete s;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// libzip is C: nothing may be thrown through it. Buffers or threads that
// cannot be had fail the entry, and so the archive's write.
zip_int64_t deflate_source_callback(void* state, void* data, zip_uint64_t length,
                                    zip_source_cmd_t command) {
  auto* s = static_cast<DeflateSource*>(state);
  try {
    return deflate_source_command(s, data, length, command);
  } catch (const std::exception&) {
    s->deflate.reset();
    zip_error_set(&s->error, ZIP_ER_MEMORY, 0);
    return -1;
  }
}

}  // namespace

zip_source_t* parallel_deflate_source(zip_t* archive, const std::string& path, int threads,
                                      std::string& problem, textrt::Host& host) {
  int fd = -1;
  struct stat st {};
  int error = host.open(path, O_RDONLY, 0, fd);
  if (error == 0 && (error = host.stat_open(fd, st)) != 0) host.close(fd);
  if (error != 0) {
    problem = std::strerror(error);
    return nullptr;
  }
  auto* state = new DeflateSource;
  state->host = &host;
  state->fd = fd;
  state->threads = threads;
  state->mtime = st.st_mtime;
  state->size = static_cast<std::uint64_t>(st.st_size);
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function(archive, deflate_source_callback, state);
  if (source == nullptr) {
    problem = zip_strerror(archive);
    zip_error_fini(&state->error);
    host.close(fd);
    delete state;
  }
  return source;
}

}  // namespace pkzip
