#include "pkzip/archive_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "pkzip/archive_file.h"
#include "pkzip/parallel_deflate.h"
#include "textrt/error.h"

namespace pkzip {

namespace {

struct Member {
  std::string given;  // as on the command line
  std::string host;   // the host path it names
  std::string entry;  // the name in the archive
};

void report(std::FILE* err, const std::string& message) {
  std::fprintf(err, "PKZIP: %s\n", message.c_str());
}

bool resolve(textrt::Host& host, const std::string& name, const textrt::EnvLookup& env,
             std::string& path, std::FILE* err) {
  const int error = textrt::lookup_path(name, env, path, host);
  if (error != 0) report(err, name + ": " + std::string(textrt::error_message(error)));
  return error == 0;
}

// Makes the renamed archive durable before any file it now holds is deleted.
void sync_to_disk(textrt::Host& host, const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  const struct {
    const std::string& name;
    int flags;
  } files[] = {{path, O_RDONLY}, {folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY}};
  for (const auto& f : files) {
    int fd = -1;
    if (host.open(f.name, f.flags, 0, fd) == 0) {
      host.flush(fd);
      host.close(fd);
    }
  }
}

// Checks every file before the archive is touched.
bool collect_members(textrt::Host& host, const PkzipRequest& request, const textrt::EnvLookup& env,
                     const std::string& archive_host, std::vector<Member>& members,
                     std::FILE* err) {
  struct stat archive_stat {};
  bool archive_exists = host.stat(archive_host, archive_stat, true) == 0;
  for (const std::string& file : request.files) {
    Member m{file, {}, entry_name_for(file)};
    if (!resolve(host, file, env, m.host, err)) return false;
    if (m.entry.empty()) {
      report(err, "no file name in " + file);
      return false;
    }
    struct stat st {};
    if (const int e = host.stat(m.host, st, true)) {
      report(err, "cannot read " + file + ": " + std::strerror(e));
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      report(err, "cannot add " + file + ": not an ordinary file");
      return false;
    }
    if (archive_exists && st.st_dev == archive_stat.st_dev && st.st_ino == archive_stat.st_ino) {
      report(err, "cannot add " + file + " to itself");
      return false;
    }
    for (const Member& earlier : members) {
      if (earlier.entry == m.entry) {
        report(err, "cannot add both " + earlier.given + " and " + file + " as " + m.entry);
        return false;
      }
    }
    members.push_back(std::move(m));
  }
  return true;
}

// Up to `size` bytes of the file open at `fd`, fewer only at its end; -1
// when it cannot be read.
std::int64_t read_full(textrt::Host& host, int fd, char* buffer, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    std::size_t got = 0;
    if (host.read(fd, buffer + filled, size - filled, got) != 0) return -1;
    if (got == 0) break;
    filled += got;
  }
  return static_cast<std::int64_t>(filled);
}

// True when entry `index` of the archive holds exactly the bytes of the file.
bool same_content(textrt::Host& host, zip_t* archive, zip_uint64_t index, const std::string& path) {
  zip_stat_t st;
  struct stat file_stat {};
  if (zip_stat_index(archive, index, 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0 ||
      host.stat(path, file_stat, true) != 0 ||
      st.size != static_cast<zip_uint64_t>(file_stat.st_size)) {
    return false;
  }
  zip_file_t* entry = zip_fopen_index(archive, index, 0);
  int file = -1;
  if (host.open(path, O_RDONLY, 0, file) != 0) file = -1;
  bool same = entry != nullptr && file >= 0;
  std::vector<char> a(65536), b(65536);
  while (same) {
    zip_int64_t got = zip_fread(entry, a.data(), a.size());
    const std::int64_t read = read_full(host, file, b.data(), b.size());
    same = got >= 0 && read >= 0 && got == read &&
           std::memcmp(a.data(), b.data(), static_cast<std::size_t>(read)) == 0;
    if (read == 0) break;
  }
  if (entry != nullptr) zip_fclose(entry);
  if (file >= 0) host.close(file);
  return same;
}

// What becomes of an entry of the member's name already in the archive.
enum class Earlier { None, SameBytes, Kept, Failed };

// An entry of the member's name that holds other bytes is kept under the first
// free name "NAME.1", "NAME.2", ...: the names kesti gives hold no year, so the
// same day and minute comes again a year later, and that month must not be
// lost. An entry with the same bytes (a second run in the same minute)
// already holds the file and stays as it is.
Earlier keep_earlier_entry(textrt::Host& host, zip_t* archive, const Member& m) {
  zip_int64_t index = zip_name_locate(archive, m.entry.c_str(), 0);
  if (index < 0) return Earlier::None;
  if (same_content(host, archive, static_cast<zip_uint64_t>(index), m.host)) {
    return Earlier::SameBytes;
  }
  std::string kept;
  for (int n = 1;; ++n) {
    kept = m.entry + "." + std::to_string(n);
    if (zip_name_locate(archive, kept.c_str(), 0) < 0) break;
  }
  return zip_file_rename(archive, static_cast<zip_uint64_t>(index), kept.c_str(),
                         ZIP_FL_ENC_GUESS) == 0
             ? Earlier::Kept
             : Earlier::Failed;
}

}  // namespace

std::string entry_name_for(std::string_view file) {
  std::size_t start = file.find_last_of("\\/");
  start = start == std::string_view::npos ? 0 : start + 1;
  if (start == 0 && file.size() >= 2 && file[1] == ':') start = 2;
  return std::string(file.substr(start));
}

int update_archive(const PkzipRequest& request, const textrt::EnvLookup& env, std::FILE* err,
                   textrt::Host& host) {
  std::string archive_host;
  if (!resolve(host, request.archive, env, archive_host, err)) return kExitUnchanged;
  std::vector<Member> members;
  if (!collect_members(host, request, env, archive_host, members, err)) return kExitUnchanged;
  const int threads = request.threads > 0 ? request.threads : processors_available();

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* file = archive_file_source(host, archive_host, &error);
  zip_t* archive = file != nullptr ? zip_open_from_source(file, ZIP_CREATE, &error) : nullptr;
  if (archive == nullptr) {
    if (file != nullptr) zip_source_free(file);
    report(err, "cannot open archive " + request.archive + ": " + zip_error_strerror(&error));
    zip_error_fini(&error);
    return kExitUnchanged;
  }
  zip_error_fini(&error);
  for (const Member& m : members) {
    const Earlier earlier = keep_earlier_entry(host, archive, m);
    if (earlier == Earlier::SameBytes) continue;
    // Deflated here, on every processor; libzip stores the stream as it comes.
    std::string problem;
    zip_source_t* source = earlier == Earlier::Failed
                               ? nullptr
                               : parallel_deflate_source(archive, m.host, threads, problem, host);
    zip_int64_t index = -1;
    if (source != nullptr) {
      index = zip_file_add(archive, m.entry.c_str(), source, ZIP_FL_ENC_GUESS);
      if (index < 0) zip_source_free(source);
    }
    if (index < 0) {
      report(err, "cannot add " + m.given + " to " + request.archive + ": " +
                      (problem.empty() ? zip_strerror(archive) : problem));
      zip_discard(archive);
      return kExitUnchanged;
    }
  }
  if (zip_close(archive) != 0) {
    report(err, "cannot write archive " + request.archive + ": " + zip_strerror(archive));
    zip_discard(archive);
    return kExitUnchanged;
  }
  sync_to_disk(host, archive_host);

  if (!request.move) return kExitDone;
  int status = kExitDone;
  for (const Member& m : members) {
    if (const int e = host.unlink(m.host)) {
      report(err, "added " + m.given + " to " + request.archive +
                      " but cannot delete it: " + std::strerror(e));
      status = kExitNotDeleted;
    }
  }
  return status;
}

}  // namespace pkzip
