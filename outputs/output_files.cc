/*
 * Produces output files in two stages: write_copies makes the folder, settles the names and adds
 * each converted bulletin to a PendingFiles, then put_pending_in_place moves the finished set to
 * its final names. The second belongs after the first has returned an empty text. Files and
 * folders are reached through the Host or FileMaker passed in, whose error numbers become messages
 * here.
 */
#include "outputs/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

namespace norvane {

namespace {

std::string failure(const std::string& path, int error) {
  return textrt::file_failure(path, error);
}

}  // namespace

std::string make_output_dir(const std::string& dir, textrt::Host& host) {
  // Each folder on the way, from the top, made when missing.
  std::filesystem::path folder;
  // "/srv/out/" yields "/", "srv", "out" and an empty part, so the folders tried are "/", "/srv"
  // and "/srv/out". An empty `dir` has no parts and succeeds with nothing made.
  for (const std::filesystem::path& part : std::filesystem::path(dir)) {
    folder /= part;
    if (part.empty()) continue;
    const std::string path = folder.string();
    struct stat st {};
    int error = host.stat(path, st, true);
    if (error == ENOENT) {
      error = host.make_folder(path, 0777);
      if (error == EEXIST)
        error = host.stat(path, st, true);  // made meanwhile
      else if (error == 0)
        st.st_mode = S_IFDIR;
    }
    // Catches a plain file in the way, also one that appeared after the first stat. A folder just
    // made passes because its mode was set by hand above.
    if (error == 0 && !S_ISDIR(st.st_mode)) error = ENOTDIR;
    if (error != 0) return failure(dir, error);
  }
  return "";
}

// After a failed read `bytes` may hold the part read so far.
std::string read_whole_file(const std::string& path, std::string& bytes, textrt::Host& host) {
  bytes.clear();
  int fd = -1;
  if (const int error = host.open(path, O_RDONLY, 0, fd)) return failure(path, error);
  char buffer[65536];
  for (;;) {
    std::size_t got = 0;
    if (const int error = host.read(fd, buffer, sizeof buffer, got)) {
      host.close(fd);
      return failure(path, error);
    }
    // Only a read of zero bytes means the end; a short read just goes round again.
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  host.close(fd);
  return "";
}

std::string write_file_in_place(const std::string& path, std::string_view bytes,
                                const textrt::FileMaker& files) {
  const int error = files.put_in_place(path, bytes);
  return error == 0 ? "" : textrt::file_failure(path, error);
}

// Names are compared with ASCII capitals folded, but keep their own case in the result. "A", "a",
// "A-2" become "A", "a-2", "A-2-2", since the third finds "a-2" taken; "INDEX" becomes "INDEX-2".
std::vector<std::string> copy_names(const std::vector<AnsiBulletin>& bulletins) {
  auto folded = [](std::string name) {
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name;
  };
  std::set<std::string> taken = {"index"};
  std::vector<std::string> names;
  for (const AnsiBulletin& b : bulletins) {
    std::string name = b.name;
    for (int n = 2; taken.contains(folded(name)); ++n) name = b.name + "-" + std::to_string(n);
    taken.insert(folded(name));
    names.push_back(std::move(name));
  }
  return names;
}

std::string output_path(const std::string& dir, const std::string& name, const char* suffix,
                        std::string& error) {
  // The explicit length 2 puts the NUL byte in the searched set; a NUL would cut the path short in
  // a system call.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
    error = dir + ": no copy of a bulletin can be named \"" + name + "\" there";
    return "";
  }
  error.clear();
  return (std::filesystem::path(dir) / (name + suffix)).string();
}

std::string write_copies(textrt::PendingFiles& pending, const std::vector<AnsiBulletin>& bulletins,
                         const std::string& dir, const char* suffix, const CopyMaker& make) {
  if (std::string error = make_output_dir(dir, pending.maker().host()); !error.empty()) {
    return error;
  }
  const std::vector<std::string> names = copy_names(bulletins);
  std::string bytes;
  // Shared by all rounds: it still holds the previous copy when `make` is called, so `make` must
  // replace it, not append.
  std::string copy;
  for (std::size_t i = 0; i < bulletins.size(); ++i) {
    const AnsiBulletin& b = bulletins[i];
    std::string error;
    const std::string path = output_path(dir, names[i], suffix, error);
    if (!error.empty()) return error;
    if (error = read_whole_file(b.host_path, bytes, pending.maker().host()); !error.empty()) {
      return path + ": cannot read the bulletin " + error;
    }
    if (error = make(b, names[i], bytes, copy); !error.empty()) return path + ": " + error;
    if (const int e = pending.add(path, copy); e != 0) return textrt::file_failure(path, e);
  }
  return "";
}

std::string link_text(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    // Unsigned, so that a byte above 127 gives an index of 8 to 15 below, not a negative one. A
    // space (0x20) becomes "%20".
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
        b == '.' || b == '_' || b == '~' || b == '/') {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::string relative_link(textrt::Host& host, const std::string& from_dir,
                          const std::string& to_path) {
  std::error_code ec;
  const std::filesystem::path from =
      std::filesystem::absolute(host.system_name(from_dir), ec).lexically_normal();
  const std::filesystem::path to =
      std::filesystem::absolute(host.system_name(to_path), ec).lexically_normal();
  // Worked out from the text alone, so neither path has to exist yet. From "/srv/web" to
  // "/srv/pics/A.png" it gives "../pics/A.png"; when no relative form exists the result is empty
  // and the absolute path is used.
  std::filesystem::path rel = to.lexically_relative(from);
  if (rel.empty()) rel = to;
  return link_text(rel.generic_string());
}

std::string put_pending_in_place(textrt::PendingFiles& pending) {
  std::string path;
  const int error = pending.put_in_place(path);
  return error == 0 ? "" : textrt::file_failure(path, error);
}

}  // namespace norvane
