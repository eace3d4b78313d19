#include "outputs/web_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>

#include "outputs/output_files.h"

namespace norvane {

namespace {

namespace fs = std::filesystem;

// The list of the set's files, kept in its folder.
constexpr char kSetList[] = ".norvane-set";

// The names in the folder open at `fd`, "." and ".." left out.
std::vector<std::string> names_in(int fd) {
  std::vector<std::string> names;
  const int copy = ::dup(fd);
  if (copy < 0) return names;
  DIR* d = ::fdopendir(copy);
  if (d == nullptr) {
    ::close(copy);
    return names;
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// The names the list in the folder at `fd` holds; empty without one.
std::set<std::string> listed_names(int fd) {
  std::set<std::string> names;
  const int list = ::openat(fd, kSetList, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (list < 0) return names;
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = ::read(list, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(list);
  std::size_t start = 0;
  for (std::size_t at; (at = bytes.find('\n', start)) != std::string::npos; start = at + 1) {
    names.insert(bytes.substr(start, at - start));
  }
  return names;
}

// Whether `dir` is the host's working folder or one above it.
bool holds_current_folder(textrt::Host& host, const std::string& dir) {
  std::error_code ec;
  const fs::path here = fs::weakly_canonical(host.system_name("."), ec);
  if (ec) return false;
  const fs::path target = fs::weakly_canonical(host.system_name(dir), ec);
  if (ec) return false;
  for (fs::path p = here; !p.empty(); p = p.parent_path()) {
    if (p == target) return true;
    if (p == p.parent_path()) break;
  }
  return false;
}

// Whether a file in the folder open at `fd` is one the run keeps.
bool holds_kept_file(const textrt::FileMaker& maker, const std::string& dir, int fd) {
  for (const std::string& name : names_in(fd)) {
    if (maker.is_kept((fs::path(dir) / name).string())) return true;
  }
  return false;
}

// Whether `dir` (a name for the system's calls) is the root of a mount (a
// folder bound in for a service that may write it alone): it cannot be
// renamed.
bool is_mount_root(const std::string& dir) {
  struct statx stx {};
  if (::statx(AT_FDCWD, dir.c_str(), AT_SYMLINK_NOFOLLOW, 0, &stx) != 0) return false;
  return (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
         (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// Removes what `folder` (a name for the system's calls) holds that the set
// wrote (`ours`), then the list and the folder itself; a folder of something
// else stays.
void remove_set(const std::string& folder, const std::set<std::string>& ours) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A link or a file swapped out of the way: only the name goes.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(folder.c_str());
    return;
  }
  for (const std::string& name : names_in(fd)) {
    if (ours.contains(name) || name == kSetList) {
      ::unlinkat(fd, name.c_str(), 0);
    }
  }
  ::close(fd);
  ::rmdir(folder.c_str());
}

}  // namespace

WebFolder::WebFolder(const textrt::FileMaker& files, std::string dir)
    : maker_(files), dir_(std::move(dir)) {
  while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
}

WebFolder::~WebFolder() {
  if (fresh_.empty()) return;
  const std::string fresh = maker_.host().system_name(fresh_);
  const int fd = ::open(fresh.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  const std::vector<std::string> names = names_in(fd);
  ::close(fd);
  remove_set(fresh, std::set<std::string>(names.begin(), names.end()));
}

std::string WebFolder::begin() {
  const fs::path parent = fs::path(dir_).parent_path();
  if (!parent.empty()) {
    if (std::string error = make_output_dir(parent.string(), maker_.host()); !error.empty()) {
      return error;
    }
  }
  textrt::Host& host = maker_.host();
  const std::string dir = host.system_name(dir_);
  struct stat st {};
  if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return textrt::file_failure(dir_, errno);
    const bool in_place =
        holds_current_folder(host, dir_) || is_mount_root(dir) || holds_kept_file(maker_, dir_, fd);
    ::close(fd);
    if (in_place) return "";
  } else if (::lstat(dir.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    return textrt::file_failure(dir_, ENOTDIR);
  }
  if (const int e = maker_.make_folder_beside(dir_, fresh_); e != 0) {
    fresh_.clear();
    // Only DIR may be written (a service's view of the disk): the files go
    // into it.
    const bool only_dir = e == EROFS || e == EACCES || e == EPERM;
    return only_dir && ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
               ? ""
               : textrt::file_failure(dir_, e);
  }
  return "";
}

std::string WebFolder::as_final(const std::string& message) const {
  if (fresh_.empty() || !message.starts_with(fresh_)) return message;
  return dir_ + message.substr(fresh_.size());
}

std::string WebFolder::finish() {
  if (fresh_.empty()) return "";
  const int fresh_fd = ::open(maker_.host().system_name(fresh_).c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fresh_fd < 0) return textrt::file_failure(dir_, errno);
  ours_ = names_in(fresh_fd);
  ::close(fresh_fd);
  std::string list;
  for (const std::string& name : ours_) list += name + "\n";
  const int error = maker_.put_in_place((fs::path(fresh_) / kSetList).string(), list);
  return error == 0 ? "" : textrt::file_failure(dir_, error);
}

std::string WebFolder::put_in_place() {
  if (fresh_.empty()) return "";
  textrt::Host& host = maker_.host();
  const int fresh_fd =
      ::open(host.system_name(fresh_).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fresh_fd < 0) return textrt::file_failure(dir_, errno);
  const std::vector<std::string>& ours = ours_;
  const std::set<std::string> ours_set(ours.begin(), ours.end());

  // What the last set did not write is carried over.
  const mode_t file_mode = textrt::complete_file_mode();
  mode_t mode = file_mode | (file_mode & 0444) >> 2;
  int error = 0;
  std::set<std::string> last_set;
  std::vector<std::string> carried;
  const int old_fd =
      ::open(host.system_name(dir_).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (error == 0 && old_fd >= 0) {
    struct stat st {};
    if (::fstat(old_fd, &st) == 0) mode = st.st_mode & 07777;
    last_set = listed_names(old_fd);
    for (const std::string& name : names_in(old_fd)) {
      if (ours_set.contains(name) || last_set.contains(name) || name == kSetList) continue;
      if (::renameat(old_fd, name.c_str(), fresh_fd, name.c_str()) != 0) {
        error = errno;
        break;
      }
      carried.push_back(name);
    }
  }
  if (error == 0 && ::fchmod(fresh_fd, mode) != 0) error = errno;
  bool replaced = false;
  if (error == 0) error = maker_.swap_in(fresh_, dir_, replaced);
  if (error != 0) {
    // What was carried over goes back where it was.
    for (const std::string& name : carried) {
      ::renameat(fresh_fd, name.c_str(), old_fd, name.c_str());
    }
  }
  if (old_fd >= 0) ::close(old_fd);
  ::close(fresh_fd);
  if (error != 0) return textrt::file_failure(dir_, error);
  // The old set is now at the fresh folder's name.
  const std::string old = fresh_;
  fresh_.clear();
  if (replaced) {
    last_set.insert(ours.begin(), ours.end());
    remove_set(host.system_name(old), last_set);
  }

  return "";
}

}  // namespace norvane
