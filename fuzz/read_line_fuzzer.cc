// read_line and at_end over arbitrary file bytes, checked line by line
// against a plain model of the line rules: CR or CR LF ends a line, a lone LF
// and a CR right after one stay in the line, NUL bytes are dropped, every
// Ctrl-Z is passed over (it ends the readable data when only Ctrl-Z follows
// it, so the data is the file without its Ctrl-Z bytes), a line over 32767
// bytes fails with 5, reading past the end fails with 62 and leaves the
// receiving text as it was.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "textrt/runtime.h"

namespace {

constexpr size_t kMaxLine = 32767;

class LineModel {
 public:
  LineModel(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i)
      if (data[i] != 26) data_.push_back(data[i]);
    end_ = data_.size();
    // Where an LF is followed (through NUL bytes) by a CR, the rules leave the
    // line's further course open; such inputs get only the general checks.
    for (size_t i = 0; i < end_; ++i) {
      if (data_[i] != 10) continue;
      size_t j = i + 1;
      while (j < end_ && data_[j] == 0) ++j;
      if (j < end_ && data_[j] == 13) open_ = true;
    }
  }

  bool at_end() const { return pos_ >= end_; }
  bool exact() const { return !open_; }

  // The next line, or nullopt at the end. `raw_length` is the span read.
  std::optional<std::string> read(size_t& raw_length) {
    if (pos_ >= end_) return std::nullopt;
    std::string line;
    size_t start = pos_;
    bool after_lf = false;
    while (pos_ < end_) {
      uint8_t b = data_[pos_++];
      if (b == 13 && !after_lf) {
        raw_length = pos_ - 1 - start;
        if (pos_ < end_ && data_[pos_] == 10) ++pos_;
        return line;
      }
      after_lf = b == 10;
      if (b != 0) line.push_back(static_cast<char>(b));
    }
    raw_length = pos_ - start;
    return line;
  }

 private:
  std::vector<uint8_t> data_;
  size_t end_;
  size_t pos_ = 0;
  bool open_ = false;
};

void check_general(const std::string& line) {
  FUZZ_CHECK(line.size() <= kMaxLine, "a line of %zu bytes was returned", line.size());
  FUZZ_CHECK(line.find('\0') == std::string::npos, "a NUL byte stayed in a line");
  FUZZ_CHECK(line.find('\x1a') == std::string::npos, "a Ctrl-Z came through in a line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::ScratchFolder dir("norvane-fuzz");
  const auto file = dir.path() / "CALLER.LOG";
  fuzzing::write_bytes(file, std::string_view(reinterpret_cast<const char*>(data), size));

  textrt::Runtime rt(fuzzing::quiet_options({}, {1993, 12, 21, 10, 35, 0, 0}));
  rt.open_file(file.string(), 1, textrt::FileMode::Input);
  LineModel model(data, size);

  // Every successful read consumes at least one byte.
  for (size_t reads = 0; reads <= size + 1; ++reads) {
    bool end = rt.at_end(1);
    if (model.exact()) FUZZ_CHECK(end == model.at_end(), "at_end %d before read %zu", end, reads);
    textrt::Text line = "untouched";
    const int error = textrt::error_of([&] { rt.read_line(1, line); });
    if (error == 62) {
      FUZZ_CHECK(end, "read %zu failed with 62 while at_end was false", reads);
      FUZZ_CHECK(line == "untouched", "a failed read changed the line");
      FUZZ_CHECK(rt.at_end(1), "at_end false after 62");
      const int again = textrt::error_of([&] { rt.read_line(1, line); });
      FUZZ_CHECK(again != 0, "reading again after 62 succeeded");
      FUZZ_CHECK(again == 62, "reading again after 62 raised %d", again);
      if (model.exact()) FUZZ_CHECK(model.at_end(), "62 at read %zu before the data ended", reads);
      return 0;
    }
    FUZZ_CHECK(!end, "read %zu succeeded although at_end was true", reads);
    size_t raw_length = 0;
    std::optional<std::string> expected;
    if (model.exact()) expected = model.read(raw_length);
    if (error == 5) {
      FUZZ_CHECK(line == "untouched", "a failed read changed the line");
      if (model.exact())
        FUZZ_CHECK(expected && raw_length > kMaxLine, "error 5 for a line of %zu bytes",
                   raw_length);
      return 0;  // what follows an over-long line is not defined
    }
    FUZZ_CHECK(error == 0, "read_line raised %d", error);
    check_general(line);
    if (!model.exact()) continue;
    FUZZ_CHECK(expected.has_value(), "read %zu returned a line past the end", reads);
    if (expected->size() > kMaxLine) fuzzing::fail("a line over 32767 bytes was not refused");
    FUZZ_CHECK(line == *expected, "read %zu gave %zu bytes, expected %zu", reads, line.size(),
               expected->size());
  }
  fuzzing::fail("more reads than bytes without reaching the end");
}
