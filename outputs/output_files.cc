#include "outputs/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>

namespace norvane {

namespace {

std::string failure(const std::string& path, int error) {
  return textrt::file_failure(path, error);
}

// Runs fn(0) .. fn(n - 1), on up to `threads` threads at once, this one among
// them. What a call throws is thrown again here once every thread has ended,
// the first by index, as the calls in order would have met it first.
template <class Fn>
void for_each_index(std::size_t n, int threads, Fn&& fn) {
  const std::size_t workers = std::min(n, static_cast<std::size_t>(std::max(threads, 1)));
  if (workers <= 1) {
    for (std::size_t i = 0; i < n; ++i) fn(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::vector<std::exception_ptr> thrown(n);
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < n;) {
      try {
        fn(i);
      } catch (...) {
        thrown[i] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> pool;
  for (std::size_t k = 1; k < workers; ++k) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: those started share the work
    }
  }
  work();
  for (std::thread& t : pool) t.join();
  for (const std::exception_ptr& e : thrown) {
    if (e) std::rethrow_exception(e);
  }
}

}  // namespace

std::string make_output_dir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return failure(dir, ec.value());
  if (!std::filesystem::is_directory(dir, ec)) return failure(dir, ENOTDIR);
  return "";
}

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
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
    error = dir + ": no copy of a bulletin can be named \"" + name + "\" there";
    return "";
  }
  error.clear();
  return (std::filesystem::path(dir) / (name + suffix)).string();
}

std::string write_copies(textrt::PendingFiles& pending, const std::vector<AnsiBulletin>& bulletins,
                         const std::string& dir, const char* suffix, const CopyMaker& make,
                         int threads) {
  if (std::string error = make_output_dir(dir); !error.empty()) return error;
  const std::vector<std::string> names = copy_names(bulletins);
  // Each bulletin's path, bytes, copy and the first failure met on its way;
  // none is read after one that failed, as none would be in order.
  struct Copy {
    std::string path;
    std::string bytes;
    std::string copy;
    std::string error;
  };
  std::vector<Copy> copies(bulletins.size());
  std::size_t count = 0;
  while (count < bulletins.size()) {
    Copy& c = copies[count];
    const AnsiBulletin& b = bulletins[count++];
    c.path = output_path(dir, names[count - 1], suffix, c.error);
    if (!c.error.empty()) break;
    if (std::string error = read_whole_file(b.host_path, c.bytes, pending.maker().host());
        !error.empty()) {
      c.error = c.path + ": cannot read the bulletin " + error;
      break;
    }
  }
  const std::size_t made = count > 0 && !copies[count - 1].error.empty() ? count - 1 : count;
  for_each_index(made, threads, [&](std::size_t i) {
    Copy& c = copies[i];
    if (std::string error = make(bulletins[i], names[i], c.bytes, c.copy); !error.empty()) {
      c.error = c.path + ": " + error;
    }
    c.bytes = std::string();
  });
  for (std::size_t i = 0; i < count; ++i) {
    Copy& c = copies[i];
    if (!c.error.empty()) return c.error;
    if (const int e = pending.add(c.path, c.copy); e != 0) return textrt::file_failure(c.path, e);
    c.copy = std::string();
  }
  return "";
}

std::string link_text(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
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

std::string relative_link(const std::string& from_dir, const std::string& to_path) {
  std::error_code ec;
  const std::filesystem::path from = std::filesystem::absolute(from_dir, ec).lexically_normal();
  const std::filesystem::path to = std::filesystem::absolute(to_path, ec).lexically_normal();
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
