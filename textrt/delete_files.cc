/*
 * Deletes the regular files in one folder that a DOS-style name or wildcard pattern picks. The
 * name is resolved to a host path and split at its last slash; the folder's listing is filtered
 * through the matchers into a full list of paths before the first unlink. Failures leave as
 * run-time errors thrown by raise_error.
 */
#include <sys/stat.h>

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
      // The star first stands for nothing. On a later mismatch it takes one character more and
      // matching resumes behind it. With "*b" and "abb" the star grows to "a", then, as a "b" is
      // left over, to "ab", and the last "b" matches.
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
  Host& files = *options_.host;
  std::string host = resolve_path(name, options_.environment, /*wildcards=*/true, files);
  std::size_t slash = host.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
  std::string pattern = slash == std::string::npos ? host : host.substr(slash + 1);
  if (pattern.empty()) raise_error(kFileNotFound);

  std::vector<std::string> entries;
  if (const int err = files.list_folder(dir, entries)) {
    raise_error(error_for_errno(err, kPathNotFound));
  }
  std::vector<std::string> victims;
  for (const std::string& entry : entries) {
    if (!matches_dos(pattern, entry)) continue;
    std::string path = dir + "/" + entry;
    struct stat st;
    // Links are not followed, so a symbolic link is passed over just as a folder is, even when it
    // leads to a regular file.
    if (files.stat(path, st, /*follow_links=*/false) == 0 && S_ISREG(st.st_mode)) {
      victims.push_back(std::move(path));
    }
  }
  if (victims.empty()) raise_error(kFileNotFound);

  // A failed unlink does not stop the loop: the remaining files are still tried, and the first
  // failure is raised at the end.
  int failure = 0;
  for (const std::string& path : victims) {
    if (const int err = files.unlink(path); err != 0 && failure == 0) {
      failure = err == EROFS ? kPermissionDenied : kPathFileAccessError;
    }
  }
  if (failure != 0) raise_error(failure);
}

}  // namespace textrt
