// The archiver adding an arbitrary file to an arbitrary, possibly damaged or
// missing archive, with the move option, in a fresh folder per input. The
// input is the archive's bytes and the file's bytes separated by "\n%%\n";
// without the separator there is no archive yet.
//
// Promises: on success the archive holds the file's bytes under its name,
// the file is gone, and an entry that read back whole before still does (one
// already damaged may stay so); on failure the archive is byte-identical (or
// still absent) and the file is in place; nothing else is left in the folder.
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "pkzip/archive_update.h"

namespace {

constexpr char kArchive[] = "CALLER.ZIP";
constexpr char kFile[] = "1221-10.35";

// Each entry's name and, when it reads back whole with a good CRC, its bytes.
// False when libzip cannot open the archive.
using Entries = std::map<std::string, std::optional<std::string>>;

bool read_archive(const std::filesystem::path& path, Entries& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return false;
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    std::optional<std::string> content;
    if ((st.valid & ZIP_STAT_SIZE) && st.size <= (1u << 20)) {
      std::string bytes(st.size, '\0');
      zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
      char extra;  // a last read past the data makes libzip check the CRC
      if (f != nullptr &&
          zip_fread(f, bytes.data(), st.size) == static_cast<zip_int64_t>(st.size) &&
          zip_fread(f, &extra, 1) == 0)
        content = std::move(bytes);
      if (f) zip_fclose(f);
    }
    entries[st.name] = content;
  }
  zip_discard(archive);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* quiet = std::fopen("/dev/null", "w");
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t at = input.find("\n%%\n");
  bool had_archive = at != std::string_view::npos;
  std::string old_archive(had_archive ? input.substr(0, at) : "");
  std::string file(had_archive ? input.substr(at + 4) : input);

  fuzzing::ScratchFolder dir("norvane-fuzz");
  const std::filesystem::path archive_path = dir.path() / kArchive;
  const std::filesystem::path file_path = dir.path() / kFile;
  // The archiver's names are in the folder.
  textrt::PosixHost host(dir.path().string());
  if (had_archive) fuzzing::write_bytes(archive_path, old_archive);
  fuzzing::write_bytes(file_path, file);
  Entries before;
  if (had_archive) read_archive(archive_path, before);

  pkzip::PkzipRequest request;
  request.move = true;
  request.archive = kArchive;
  request.files = {kFile};
  int status = pkzip::update_archive(
      request, [](const char*) -> const char* { return nullptr; }, quiet, host);

  for (const std::string& name : fuzzing::list_names(dir.path()))
    FUZZ_CHECK(name == kArchive || name == kFile, "the archiver left %s", name.c_str());
  if (status == pkzip::kExitDone) {
    FUZZ_CHECK(!std::filesystem::exists(file_path), "the moved file is still there");
    Entries after;
    FUZZ_CHECK(read_archive(archive_path, after), "the written archive cannot be opened");
    FUZZ_CHECK(after.count(kFile) && after[kFile] == file, "the archive lacks the file's bytes");
    // An entry that was damaged before may stay damaged; a sound one stays sound.
    for (const auto& [name, content] : before)
      if (name != kFile && content)
        FUZZ_CHECK(after.count(name) && after[name] == content, "entry %s was lost or damaged",
                   name.c_str());
    return 0;
  }
  FUZZ_CHECK(status == pkzip::kExitUnchanged, "update_archive returned %d", status);
  FUZZ_CHECK(fuzzing::read_bytes(file_path) == file, "a failed move changed the file");
  if (had_archive)
    FUZZ_CHECK(fuzzing::read_bytes(archive_path) == old_archive,
               "a failed update changed the archive");
  else
    FUZZ_CHECK(!std::filesystem::exists(archive_path), "a failed update left an archive");
  return 0;
}
