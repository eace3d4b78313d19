// A presenter for tests that holds two runs' screens against each other.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "textrt/console.h"
#include "textrt/presenter.h"

namespace test_support {

// A presenter that looks at the console after every console statement and
// at every other chance a presenter gets, and records each frame it would
// draw (every cell's byte and colours, as a hash) when it differs from the
// one before.
class FrameRecorder final : public textrt::ScreenPresenter {
 public:
  explicit FrameRecorder(std::vector<uint64_t>& frames) : frames_(frames) {}
  void early_item(std::string_view) override {}
  void early_line_end() override {}
  void changed(const textrt::Console& console) override { look(console); }
  uint32_t statements_per_notice() const override { return 1; }
  void refresh(const textrt::Console& console) override { look(console); }
  void suspend(const textrt::Console& console) override { look(console); }
  void resume(const textrt::Console& console) override { look(console); }
  void finish(const textrt::Console& console) override { look(console); }

 private:
  void look(const textrt::Console& console) {
    if (!console.cleared() || console.version() == version_) return;
    version_ = console.version();
    cells_.clear();
    for (int r = 1; r <= textrt::kRows; ++r) {
      cells_ += console.row_bytes(r);
      for (int c = 1; c <= textrt::kColumns; ++c) {
        const textrt::Cell cell = console.cell(r, c);
        cells_ += static_cast<char>(cell.foreground | cell.background << 4);
      }
    }
    const uint64_t frame = std::hash<std::string>{}(cells_);
    if (frames_.empty() || frames_.back() != frame) frames_.push_back(frame);
  }

  std::vector<uint64_t>& frames_;
  uint64_t version_ = 0;  // of the console last looked at
  std::string cells_;     // every cell's byte and colours, row by row
};

}  // namespace test_support
