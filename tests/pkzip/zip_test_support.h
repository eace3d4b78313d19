// Reading and writing ZIP archives with libzip in tests, and unzip's own check.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace pkzip::testing {

namespace fs = std::filesystem;

// The entries of a ZIP archive and their contents, read with libzip.
struct ZipEntry {
  std::string name;
  std::string data;
  // libzip's number for the compression method, such as ZIP_CM_STORE or ZIP_CM_DEFLATE.
  int method;
  bool operator==(const ZipEntry&) const = default;
};

// GoogleTest finds this by its name and prints failed comparisons with it. It gives the size in
// place of the data, which may be many kilobytes or binary.
inline void PrintTo(const ZipEntry& e, std::ostream* os) {
  *os << "{" << e.name << ", " << e.data.size() << " bytes, method " << e.method << "}";
}

// Problems are recorded as test failures, not thrown: an archive that does not open gives an empty
// list.
inline std::vector<ZipEntry> read_zip(const fs::path& path) {
  std::vector<ZipEntry> entries;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) {
    ADD_FAILURE() << "cannot open " << path << ": libzip error " << error;
    return entries;
  }
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
    std::string data(st.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    // A file that cannot be opened counts as -1 bytes, so the length check below reports it along
    // with short reads.
    zip_int64_t got = file ? zip_fread(file, data.data(), st.size) : -1;
    if (file) zip_fclose(file);
    EXPECT_EQ(got, static_cast<zip_int64_t>(st.size)) << st.name;
    entries.push_back({st.name, data, st.comp_method});
  }
  // Closes the archive without writing anything back.
  zip_discard(archive);
  return entries;
}

// Writes a ZIP archive holding these entries, stored.
inline void make_zip(const fs::path& path,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr) << path;
  for (const auto& [name, data] : entries) {
    // The final 0 tells libzip not to free the buffer. It reads the data when zip_close() writes
    // the archive, so `entries` has to stay alive until then.
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    zip_int64_t index = zip_file_add(archive, name.c_str(), source, 0);
    ASSERT_GE(index, 0) << name;
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  ASSERT_EQ(zip_close(archive), 0) << path;
}

// `size` bytes that deflate cannot shrink.
inline std::string incompressible_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& b : bytes) {
    // A linear congruential generator with a fixed seed, so every run gets the same bytes. The top
    // byte is used because the low bits repeat after short periods. The first state is 3554416254,
    // which gives byte 211.
    state = state * 1103515245u + 12345u;
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

// True when `unzip -t` finds the archive sound.
inline bool unzip_test_passes(const fs::path& path) {
  std::string command = "unzip -tqq '" + path.string() + "' >/dev/null 2>&1";
  // A missing unzip also gives a non-zero status, and so false.
  return std::system(command.c_str()) == 0;
}

}  // namespace pkzip::testing
