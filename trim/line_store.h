// Lines read from the log and kept until a write statement writes them to a
// file, in one of two forms: a table of texts, one per line, as the program
// reads them; or the bytes they are written as, to which lines taken in bulk
// are appended.
#pragma once

#include <array>
#include <cstddef>

#include "textrt/statements.h"

namespace kesti {

class LineStore {
 public:
  virtual ~LineStore() = default;

  // Reads the next line of `file_number` as kept line `number` (1 for the
  // first since the last write) and returns it; raises as read_line does,
  // and then keeps nothing.
  virtual const textrt::Text& read_line(textrt::Runtime& rt, double file_number, int number) = 0;
  // The write statements of kept lines 1..count to `file_number`, each line
  // followed by CR LF; then none is kept.
  virtual void write(textrt::Statements& st, double file_number, int count) = 0;
};

// One text per line, each written by a write statement of its own.
template <std::size_t Capacity>
class LineTable final : public LineStore {
 public:
  const textrt::Text& read_line(textrt::Runtime& rt, double file_number, int number) override {
    textrt::Text& line = lines_[static_cast<std::size_t>(number) - 1];
    rt.read_line(file_number, line);
    return line;
  }
  void write(textrt::Statements& st, double file_number, int count) override {
    for (int i = 1; i <= count; ++i) {
      st.write_file(file_number, lines_[static_cast<std::size_t>(i) - 1], textrt::line_end);
    }
  }

 private:
  std::array<textrt::Text, Capacity> lines_;  // line i at index i-1
};

// The lines as the bytes they are written as, by one write statement.
class LineBytes : public LineStore {
 public:
  const textrt::Text& read_line(textrt::Runtime& rt, double file_number, int) override {
    rt.read_line(file_number, line_);
    bytes_.append(line_).append("\r\n");
    return line_;
  }
  void write(textrt::Statements& st, double file_number, int) override {
    st.write_file(file_number, bytes_);
    bytes_.clear();
  }

  // The kept bytes: lines taken in bulk are appended here, and a write of
  // the caller's own empties it.
  textrt::Text& bytes() { return bytes_; }

 private:
  textrt::Text line_;   // the line last read
  textrt::Text bytes_;  // every kept line, each followed by CR LF
};

}  // namespace kesti
