/*
 * Reads bulletins and puts finished files in place. write_copies drives the rest: it makes the
 * folder, then for each bulletin checks the name, reads the source, lets the caller's maker form
 * the copy and writes that through a part file renamed at the end. Errors travel as texts, empty
 * for success, except in put_in_place, which returns an errno.
 */
#include "stats/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace norvane {

namespace {

std::string failure(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

}  // namespace

std::string make_output_dir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return failure(dir, ec.value());
  // create_directories need not report a plain file already standing at dir, so the kind is
  // checked as well.
  if (!std::filesystem::is_directory(dir, ec)) return failure(dir, ENOTDIR);
  return "";
}

std::string read_whole_file(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failure(path, errno);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // close may overwrite errno, so it is kept first.
      const int error = errno;
      ::close(fd);
      return failure(path, error);
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return "";
}

int put_in_place(const std::string& path, std::string_view bytes) {
  const std::string part = path + ".part";
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = 0;
  while (!bytes.empty() && error == 0) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno != EINTR) error = errno;
    // A write may take fewer bytes than offered: if 4 of 10 go out, the loop offers the last 6. An
    // interrupted write removes nothing and is repeated.
    if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // The bytes must be on the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(part.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(part.c_str());
  return error;
}

std::string write_file_in_place(const std::string& path, std::string_view bytes) {
  const int error = put_in_place(path, bytes);
  return error == 0 ? "" : failure(path, error);
}

std::string output_path(const std::string& dir, const std::string& name, const char* suffix,
                        std::string& error) {
  // The length 2 puts the NUL into the searched set, which a plain literal would lose. A name
  // starting with a slash would make the path operator drop dir.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
    error = dir + ": no copy of a bulletin can be named \"" + name + "\" there";
    return "";
  }
  error.clear();
  return (std::filesystem::path(dir) / (name + suffix)).string();
}

std::string write_copies(const std::vector<AnsiBulletin>& bulletins, const std::string& dir,
                         const char* suffix, const CopyMaker& make) {
  if (std::string error = make_output_dir(dir); !error.empty()) return error;
  std::string bytes;
  std::string copy;
  for (const AnsiBulletin& b : bulletins) {
    std::string error;
    const std::string path = output_path(dir, b.name, suffix, error);
    if (!error.empty()) return error;
    if (error = read_whole_file(b.host_path, bytes); !error.empty()) {
      return path + ": cannot read the bulletin " + error;
    }
    if (error = make(b, bytes, copy); !error.empty()) return path + ": " + error;
    if (error = write_file_in_place(path, copy); !error.empty()) return error;
  }
  return "";
}

}  // namespace norvane
