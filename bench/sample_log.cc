/*
 * Makes callers logs in memory, cuts them into lines and puts them on disk for the benchmarks.
 * Seed and last day are fixed, so runs that ask for the same size and node measure the same input.
 * A path given to remove_sample_file must come from write_sample_file, because the whole parent
 * folder is deleted with it.
 */
#include "bench/sample_log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/scratch_folder.h"
#include "tools/gen-callers/call_generator.h"

namespace bench {

std::string sample_log(uint64_t bytes, int node) {
  gencallers::GeneratorOptions options;
  options.node = node;
  options.seed = 7;
  options.last_day = {1993, 12, 21};
  options.target_bytes = bytes;
  gencallers::CallGenerator generator(options);
  std::string log;
  log.reserve(bytes + 4096);
  while (generator.next_call(log)) {
  }
  return log;
}

std::vector<std::string> split_lines(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "A\r\n\r\nB" gives "A", "" and "B". A last line without CR LF sets start to size + 2, which
  // ends the loop; a closing CR LF adds no empty line.
  while (start < log.size()) {
    std::size_t end = log.find("\r\n", start);
    if (end == std::string::npos) end = log.size();
    lines.push_back(log.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string write_sample_file(const std::string& log, const std::string& name) {
  const std::string path =
      (test_support::ScratchFolder::make_folder("norvane-bench") / name).string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(log.data(), 1, log.size(), f) != log.size() || std::fclose(f) != 0) {
    throw std::runtime_error("cannot write " + path);
  }
  return path;
}

void remove_sample_file(const std::string& path) {
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

}  // namespace bench
