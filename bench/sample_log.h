// Callers logs for the benchmarks, made by the generator with a fixed seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// About `bytes` bytes of one node's log: 62 days of densely packed calls.
std::string sample_log(uint64_t bytes, int node = 1);

// The lines of `log`, without their CR LF.
std::vector<std::string> split_lines(const std::string& log);

// Writes `log` to a new file in a fresh temporary directory; returns its path.
// The directory is removed by `remove_sample_file`.
std::string write_sample_file(const std::string& log, const std::string& name);
void remove_sample_file(const std::string& path);

}  // namespace bench
