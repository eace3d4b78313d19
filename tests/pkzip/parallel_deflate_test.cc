#include "pkzip/parallel_deflate.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pkzip/archive_update.h"
#include "pkzip/pkzip_program.h"
#include "tests/pkzip/zip_test_support.h"
#include "tests/support/scratch_folder.h"

namespace pkzip::testing {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// `size` bytes of callers-log lines with a stretch that deflate cannot
// shrink every 300 KB, so chunks differ in how well they pack.
std::string log_bytes(std::size_t size) {
  std::string bytes;
  bytes.reserve(size + 64);
  const std::string noise = incompressible_bytes(4096);
  for (unsigned n = 0; bytes.size() < size; ++n) {
    if (n % 5000 == 4999) bytes += noise;
    bytes += "11-" + std::to_string(10 + n % 19) + "-93 (" + std::to_string(10 + n % 13) + ":3" +
             std::to_string(n % 10) + ") (" + std::to_string(1 + n % 3) +
             ") RAY COOK, Minutes Used: " + std::to_string(n % 97) + "\r\n";
  }
  bytes.resize(size);
  return bytes;
}

// The sizes where the cut into chunks can go wrong.
const std::vector<std::size_t> kSizes = {
    0,
    1,
    kDictionaryBytes - 1,
    kDictionaryBytes + 1,
    kChunkBytes - 1,
    kChunkBytes,
    kChunkBytes + 1,
    2 * kChunkBytes,
    2 * kChunkBytes + kDictionaryBytes / 2,
    5 * kChunkBytes + 12345,
};

// The whole stream of a file, inflated back with zlib as one raw deflate
// stream: ends exactly at the stream's end.
struct Inflated {
  bool ok = false;
  std::string bytes;
};

Inflated inflate_raw(const std::vector<unsigned char>& stream) {
  Inflated result;
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return result;
  std::vector<unsigned char> out(1 << 16);
  z.next_in = const_cast<unsigned char*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    status = inflate(&z, Z_NO_FLUSH);
    result.bytes.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
  }
  result.ok = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return result;
}

class ParallelDeflateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace("parallel-deflate-test");
    folder_host_.emplace(scratch_->path().string());
  }
  void TearDown() override { scratch_.reset(); }

  // The deflate stream of `path` on `threads` threads, read in pieces of
  // `piece` bytes as libzip would.
  std::vector<unsigned char> deflate_file(const fs::path& path, int threads, std::uint32_t& crc,
                                          std::size_t piece = 8000) {
    const int fd = ::open(in_folder(path).c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    ParallelDeflate deflate(fd, threads);
    std::vector<unsigned char> stream;
    std::vector<unsigned char> buffer(piece);
    for (std::int64_t got; (got = deflate.read(buffer.data(), buffer.size())) > 0;) {
      stream.insert(stream.end(), buffer.begin(), buffer.begin() + got);
    }
    EXPECT_TRUE(deflate.finished());
    EXPECT_EQ(deflate.bytes_out(), stream.size());
    EXPECT_EQ(deflate.bytes_in(), fs::file_size(in_folder(path)));
    crc = deflate.crc();
    ::close(fd);
    return stream;
  }

  int pkzip(const std::vector<std::string>& arguments) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = run_pkzip(
        arguments, [](const char*) -> const char* { return nullptr; }, out, err, *folder_host_);
    std::fclose(out);
    std::fclose(err);
    return status;
  }

  // The test's files, by names in its folder, PKZIP's working folder.
  fs::path in_folder(const fs::path& name) const { return scratch_->path() / name; }
  std::string read_file(const fs::path& name) const { return testing::read_file(in_folder(name)); }
  void write_file(const fs::path& name, const std::string& bytes) const {
    testing::write_file(in_folder(name), bytes);
  }
  std::vector<ZipEntry> read_zip(const fs::path& name) const {
    return testing::read_zip(in_folder(name));
  }
  bool unzip_test_passes(const fs::path& name) const {
    return testing::unzip_test_passes(in_folder(name));
  }

 private:
  std::optional<test_support::ScratchFolder> scratch_;
  std::optional<textrt::PosixHost> folder_host_;
};

TEST_F(ParallelDeflateTest, ChunksJoinIntoOneStreamOfTheFileWithItsCrc) {
  for (std::size_t size : kSizes) {
    const std::string bytes = log_bytes(size);
    write_file("PART", bytes);
    for (int threads : {1, 3}) {
      for (std::size_t piece : {std::size_t{1} << 20, std::size_t{777}}) {
        std::uint32_t crc = 0;
        const Inflated back = inflate_raw(deflate_file("PART", threads, crc, piece));
        EXPECT_TRUE(back.ok) << size << " bytes, " << threads << " threads";
        EXPECT_EQ(back.bytes, bytes) << size << " bytes, " << threads << " threads";
        EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
                             static_cast<uInt>(bytes.size())))
            << size;
      }
    }
  }
}

// The chunks are cut by the file alone: one thread and many give one stream.
TEST_F(ParallelDeflateTest, EveryNumberOfThreadsGivesTheSameStream) {
  for (std::size_t size : kSizes) {
    write_file("PART", log_bytes(size));
    std::uint32_t crc_one = 0;
    const std::vector<unsigned char> one = deflate_file("PART", 1, crc_one);
    for (int threads : {2, 7, processors_available(), kMaxThreads}) {
      std::uint32_t crc = 0;
      EXPECT_EQ(deflate_file("PART", threads, crc), one) << size << " bytes, " << threads;
      EXPECT_EQ(crc, crc_one);
    }
  }
}

// Each chunk is primed with the 32 KiB before it: bytes that repeat those
// across a chunk's start cost a few bytes, not their own size again.
TEST_F(ParallelDeflateTest, EachChunkSeesTheBytesBeforeIt) {
  const std::string noise = incompressible_bytes(kDictionaryBytes - 300);
  std::string bytes;
  while (bytes.size() < kChunkBytes + 2 * noise.size()) bytes += noise;
  write_file("PART", bytes);
  std::uint32_t crc = 0;
  const std::vector<unsigned char> stream = deflate_file("PART", 2, crc);
  EXPECT_EQ(inflate_raw(stream).bytes, bytes);
  // The noise once, plus little for every repetition (two chunks).
  EXPECT_LT(stream.size(), noise.size() + noise.size() / 8) << stream.size();
}

TEST_F(ParallelDeflateTest, AReadErrorFailsTheStream) {
  fs::create_directory(in_folder("FOLDER"));
  const int fd = ::open(in_folder("FOLDER").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ParallelDeflate deflate(fd, 2);
  unsigned char buffer[100];
  EXPECT_EQ(deflate.read(buffer, sizeof buffer), -1);
  EXPECT_EQ(deflate.problem(), ZIP_ER_READ);
  EXPECT_FALSE(deflate.finished());
  ::close(fd);
}

// The archive PKZIP writes is the same file whatever the number of threads,
// and libzip (which checks the CRC), unzip -t and unzip -p read it back.
TEST_F(ParallelDeflateTest, ArchivesAreTheSameForOneAndManyThreadsAndReadBack) {
  for (std::size_t size : kSizes) {
    const std::string bytes = log_bytes(size);
    write_file("PART", bytes);
    std::string first;
    for (int threads : {1, 4, processors_available()}) {
      fs::remove(in_folder("PART.ZIP"));
      ASSERT_EQ(pkzip({"--threads=" + std::to_string(threads), "PART.ZIP", "PART"}), kExitDone);
      const std::string archive = read_file("PART.ZIP");
      if (first.empty()) first = archive;
      EXPECT_EQ(archive, first) << size << " bytes, " << threads << " threads";
    }
    EXPECT_EQ(read_zip("PART.ZIP"), (std::vector<ZipEntry>{{"PART", bytes, ZIP_CM_DEFLATE}}))
        << size;
    EXPECT_TRUE(unzip_test_passes("PART.ZIP")) << size;
    const std::string unzip_command = "unzip -p '" + in_folder("PART.ZIP").string() + "'";
    std::FILE* unzip = ::popen(unzip_command.c_str(), "r");
    ASSERT_NE(unzip, nullptr);
    std::string extracted;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, unzip)) > 0;) {
      extracted.append(buffer, got);
    }
    EXPECT_EQ(::pclose(unzip), 0);
    EXPECT_TRUE(extracted == bytes) << size << " bytes: unzip -p gave " << extracted.size();
  }
}

}  // namespace
}  // namespace pkzip::testing
