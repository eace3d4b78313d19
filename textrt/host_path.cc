/*
 * Turns a DOS-style name into a host path in three passes. The whole name is checked first, so a
 * malformed one raises before the environment or the disk is consulted. Then the drive or a
 * leading separator picks the starting directory, and the rest is split into components. These are
 * joined on left to right, each looked up in the directory the earlier ones resolved to.
 */
#include "textrt/host_path.h"

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "textrt/error.h"
#include "textrt/text.h"

namespace textrt {

namespace {

// Takes an unsigned char so that bytes from 128 up do not turn negative and fall under the
// control-character test.
bool is_bad_name_char(unsigned char c) {
  if (c < 32) return true;
  switch (c) {
    case '"':
    case '+':
    case ',':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
      return true;
    default:
      return false;
  }
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool exists(Host& host, const std::string& path) {
  struct stat st;
  return host.stat(path, st, /*follow_links=*/false) == 0;
}

// The entry of `dir` that equals `name` without regard to case; the smallest
// such name when several do, so the choice does not depend on directory order.
std::string find_folded(Host& host, const std::string& dir, std::string_view name) {
  std::string found;
  std::vector<std::string> entries;
  // A directory that cannot be listed counts as one without a match. An empty `dir` is the current
  // directory.
  if (host.list_folder(dir.empty() ? "." : dir, entries) != 0) return found;
  for (const std::string& entry : entries) {
    if (equal_folded(entry, name) && (found.empty() || entry < found)) found = entry;
  }
  return found;
}

// An empty `dir` yields the bare name; adding a slash there would turn a relative path into an
// absolute one.
std::string join(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace

EnvLookup process_environment() {
  return [](const char* name) -> const char* { return std::getenv(name); };
}

std::string resolve_path(std::string_view dos_name, const EnvLookup& env, bool wildcards,
                         Host& host) {
  if (dos_name.empty()) raise_error(kBadFileName);
  bool has_drive = dos_name.size() >= 2 && dos_name[1] == ':' && is_letter(dos_name[0]);
  std::size_t last_separator = dos_name.find_last_of("/\\");
  // In "C:\DATA\*.DAT" the last separator is at 7, so wildcards may stand from index 8 on.
  std::size_t last_start = last_separator == std::string_view::npos ? 0 : last_separator + 1;
  for (std::size_t i = 0; i < dos_name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(dos_name[i]);
    if (is_bad_name_char(c)) raise_error(kBadFileName);
    if (c == ':' && !(has_drive && i == 1)) raise_error(kBadFileName);
    if ((c == '?' || c == '*') && !(wildcards && i >= last_start)) raise_error(kBadFileName);
  }

  std::string base;
  std::string_view rest = dos_name;
  if (has_drive) {
    char variable[] = "DOSDRIVE_X";
    variable[9] = fold(dos_name[0]);
    const char* root = env ? env(variable) : nullptr;
    // An empty value counts as unset; as a base it would make the drive's names relative to the
    // current directory.
    if (root == nullptr || *root == '\0') raise_error(kDeviceUnavailable);
    base = root;
    // "C:A" and "C:\A" give the same path, as both start at the drive's root.
    rest.remove_prefix(2);
  } else if (!rest.empty() && is_separator(rest.front())) {
    base.assign(1, '/');
  }

  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    // Empty pieces from leading, doubled or trailing separators are dropped.
    if (end > start) parts.push_back(rest.substr(start, end - start));
    start = end + 1;
  }

  std::string path = base;
  // Once a component is missing nothing below it can match, so the rest is joined as written
  // without further lookups.
  bool found_so_far = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    bool pattern = wildcards && i + 1 == parts.size();
    std::string candidate = join(path, part);
    if (found_so_far && !pattern && part != "." && part != ".." && !exists(host, candidate)) {
      std::string match = find_folded(host, path, part);
      if (match.empty()) {
        found_so_far = false;
      } else {
        candidate = join(path, match);
      }
    }
    path = std::move(candidate);
  }
  if (path.empty()) path.assign(1, '.');
  // Dropping empty pieces lost a trailing separator; it is put back, so "SUB\" gives "SUB/".
  if (!rest.empty() && is_separator(rest.back()) && path.back() != '/') path += '/';
  return path;
}

int lookup_path(std::string_view dos_name, const EnvLookup& env, std::string& host_path,
                Host& host) {
  // On an error the assignment is not reached and `host_path` keeps its old value.
  return error_of([&] { host_path = resolve_path(dos_name, env, false, host); });
}

}  // namespace textrt
