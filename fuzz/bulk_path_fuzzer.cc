// kesti over an arbitrary log twice, plain lines in bulk and every line on the
// per-line path, and nothing may differ: exit status, screen, cursor, and the
// bytes of every file; every frame the bulk path shows is one the per-line
// path shows. The first byte picks the clock (12-21-1993 or
// 12-22-2026) and whether the disk fills up, at a place given by the next two
// bytes; the rest is the log.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tests/trim/two_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const textrt::ClockReading clock = data[0] & 1 ? textrt::ClockReading{2026, 12, 22, 0, 0, 0, 0}
                                                 : textrt::ClockReading{1993, 12, 21, 10, 35, 0, 0};
  const std::int64_t file_limit = data[0] & 2 ? 1 + data[1] + 256 * data[2] : 0;
  const std::string log(reinterpret_cast<const char*>(data) + 3, size - 3);
  fuzzing::ScratchFolder dir("norvane-fuzz");
  std::vector<uint64_t> per_line_frames, bulk_frames;
  const kesti::testing::TrimOutputs per_line =
      kesti::testing::trim_outputs(dir.path(), log, false, file_limit, clock, &per_line_frames);
  const kesti::testing::TrimOutputs bulk =
      kesti::testing::trim_outputs(dir.path(), log, true, file_limit, clock, &bulk_frames);
  FUZZ_CHECK(bulk.status == per_line.status, "exit status %d in bulk, %d line by line", bulk.status,
             per_line.status);
  FUZZ_CHECK(bulk.screen == per_line.screen, "the screens differ");
  FUZZ_CHECK(bulk.files.size() == per_line.files.size(), "%zu files in bulk, %zu line by line",
             bulk.files.size(), per_line.files.size());
  FUZZ_CHECK(bulk.files == per_line.files, "a file's bytes differ");
  FUZZ_CHECK(kesti::testing::is_subsequence(bulk_frames, per_line_frames),
             "a frame in bulk that the per-line path never shows");
  return 0;
}
