#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "textrt/runtime.h"

namespace textrt {

namespace {

// ? stands for one character, * for any run of them; letters match without
// regard to case.
bool matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// As on DOS, "NAME.*" also names "NAME" without an extension.
bool matches_dos(std::string_view pattern, std::string_view name) {
  if (matches(pattern, name)) return true;
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
         matches(pattern.substr(0, pattern.size() - 2), name);
}

}  // namespace

void Runtime::delete_files(std::string_view name) {
  std::string host = resolve_path(name, options_.environment, /*wildcards=*/true);
  std::size_t slash = host.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
  std::string pattern = slash == std::string::npos ? host : host.substr(slash + 1);
  if (pattern.empty()) raise_error(kFileNotFound);

  DIR* d = opendir(dir.c_str());
  if (d == nullptr) raise_error(error_for_errno(errno, kPathNotFound));
  std::vector<std::string> victims;
  while (dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    if (!matches_dos(pattern, entry)) continue;
    std::string path = dir + "/" + std::string(entry);
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) victims.push_back(std::move(path));
  }
  closedir(d);
  if (victims.empty()) raise_error(kFileNotFound);

  int failure = 0;
  for (const std::string& path : victims) {
    if (::unlink(path.c_str()) != 0 && failure == 0) {
      failure = errno == EROFS ? kPermissionDenied : kPathFileAccessError;
    }
  }
  if (failure != 0) raise_error(failure);
}

}  // namespace textrt
