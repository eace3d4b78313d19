/*
 * Shows the screen once, as plain text, at the end of the run. The other presenter calls do
 * nothing, and finish hands the sink what screen_text builds from the console rows. Trailing
 * spaces are cut from each row, and a screen that holds only spaces sends nothing.
 */
#include <string>

#include "textrt/presenter.h"

namespace textrt {

std::string screen_text(const Console& console) {
  std::string text;
  std::size_t kept = 0;  // length of text up to the last row that is not empty
  for (int row = 1; row <= kRows; ++row) {
    std::string_view bytes = console.row_bytes(row);
    std::size_t used = bytes.find_last_not_of(' ');
    bytes = used == std::string_view::npos ? std::string_view() : bytes.substr(0, used + 1);
    text += bytes;
    text += '\n';
    // With text in rows 1 and 3 only, row 2 stays as an empty line and the newlines after row 3
    // are dropped.
    if (!bytes.empty()) kept = text.size();
  }
  text.resize(kept);
  return text;
}

namespace {

class SnapshotPresenter : public ScreenPresenter {
 public:
  explicit SnapshotPresenter(OutputSink out) : out_(std::move(out)) {}

  void early_item(std::string_view) override {}
  void early_line_end() override {}
  void changed(const Console&) override {}
  bool follows_changes() const override { return false; }
  void refresh(const Console&) override {}
  void suspend(const Console&) override {}
  void resume(const Console&) override {}
  void finish(const Console& console) override {
    std::string text = screen_text(console);
    if (!text.empty()) out_(text);
  }

 private:
  OutputSink out_;
};

}  // namespace

std::unique_ptr<ScreenPresenter> make_snapshot_presenter(OutputSink out) {
  return std::make_unique<SnapshotPresenter>(std::move(out));
}

}  // namespace textrt
