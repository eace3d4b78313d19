// How the console reaches standard output: the final screen as text when it
// is redirected, live ANSI drawing on a terminal.
#include "textrt/presenter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "runtime_test_support.h"
#include "textrt/bulk_access.h"
#include "textrt/code_page_437.h"

namespace textrt::testing {
namespace {

using textrt::Runtime;
using textrt::Single;

// Counts matches that do not overlap, since the search goes on behind each hit. The needle must
// not be empty, or the position would never advance and the loop would not end.
int count_of(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

TEST(SnapshotTest, FinalScreenRowsWithoutTrailingBlanksOrTrailingEmptyRows) {
  CapturedRuntime cr;
  Runtime& rt = *cr.rt;
  // Starts as something other than "" so that the empty value expected below proves the body ran
  // and saw no output yet.
  std::string shown_during_run = "unset";
  int status = rt.run([&] {
    rt.clear_screen();
    rt.write_text("HELLO   ", textrt::line_end);
    rt.set_cursor(4, 3);
    rt.write_text("X\xb3\xc4", Single(7));  // code page 437 bytes stay as they are
    rt.set_cursor(25, 1);
    rt.write_text("S");
    shown_during_run = cr.shown;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shown_during_run, "");
  // Row 1 loses its trailing blanks, and rows 2 and 3 are empty. Row 4 has two blanks before
  // column 3, and the blank before 7 is the number's sign place. Rows 5 to 24 give the 20 bare
  // line feeds before S on row 25.
  EXPECT_EQ(cr.shown, "HELLO\n\n\n  X\xb3\xc4 7\n" + std::string(20, '\n') + "S\n");
}

TEST(SnapshotTest, UsageTextWithoutClearScreenAndAnEmptyScreen) {
  CapturedRuntime usage;
  usage.rt->run([&] {
    usage.rt->write_text("usage: norvane CONFIG", textrt::line_end);
    // Ending the run from inside the body must still bring the text out.
    usage.rt->end_run(0);
  });
  EXPECT_EQ(usage.shown, "usage: norvane CONFIG\n");

  CapturedRuntime silent;
  // A screen never written to gives no bytes at all, not a line feed for each row.
  EXPECT_EQ(silent.rt->run([] {}), 0);
  EXPECT_EQ(silent.shown, "");
}

TEST(TerminalTest, TextBeforeClearScreenGoesOutAsPlainLines) {
  CapturedRuntime cr(/*terminal=*/true);
  Runtime& rt = *cr.rt;
  rt.run([&] {
    rt.write_text("usage: kesti LOG", textrt::line_end);
    // The dashes and "abc" together need 81 columns. No line end is written after "abc", yet the
    // output closes with one, so the open line is finished when the run ends.
    rt.write_text(std::string(78, '-'), "abc");  // does not fit: a fresh line
  });
  EXPECT_EQ(cr.shown, "usage: kesti LOG\r\n" + std::string(78, '-') + "\r\nabc\r\n");
}

TEST(TerminalTest, ClearScreenStartsDrawingWithColoursAndGlyphs) {
  CapturedRuntime cr(/*terminal=*/true);
  Runtime& rt = *cr.rt;
  rt.run([&] {
    rt.clear_screen();
    rt.set_color(14, 1);
    rt.set_cursor(2, 5);
    rt.write_text("\xc4\x01");  // box line and smiling face
  });
  const std::string& s = cr.shown;
  EXPECT_NE(s.find("\x1b[2J"), std::string::npos);
  // Colours change numbering on the way: foreground 14 becomes 93, bright yellow, and background 1
  // becomes 44, blue. The two bytes come out as UTF-8 glyphs.
  EXPECT_NE(s.find("\x1b[2;5H\x1b[0;93;44m\u2500\u263a"), std::string::npos) << s;
  // The final screen stays; colours reset and the cursor below the screen.
  const std::string tail = "\x1b[0m\x1b[25;1H\r\n\x1b[?25h";
  // Must stop the test on failure: with a shorter string the subtraction below would wrap round
  // and substr would throw.
  ASSERT_GE(s.size(), tail.size());
  EXPECT_EQ(s.substr(s.size() - tail.size()), tail);
}

TEST(TerminalTest, CodePage437BytesAreShownAsTheirGlyphs) {
  struct Case {
    const char* byte;
    const char* glyph;
  };
  const Case cases[] = {{"\x02", "\u263b"}, {"\x1a", "\u2192"}, {"\x7f", "\u2302"},
                        {"\x81", "\u00fc"}, {"\x9b", "\u00a2"}, {"\xb3", "\u2502"},
                        {"\xc9", "\u2554"}, {"\xdb", "\u2588"}, {"\xe1", "\u00df"},
                        {"\xfe", "\u25a0"}, {"A", "A"}};
  for (const Case& k : cases) {
    CapturedRuntime cr(/*terminal=*/true);
    Runtime& rt = *cr.rt;
    rt.clear_screen();
    // Brings the cleared screen out first, so that what is added after "before" is just the cursor
    // move and one glyph. No colour sequence is expected, as the colour has not changed.
    rt.pause(0);
    std::string before = cr.shown;
    rt.set_cursor(3, 3);
    rt.write_text(k.byte);
    rt.pause(0);
    EXPECT_EQ(cr.shown.substr(before.size()), std::string("\x1b[3;3H") + k.glyph)
        << static_cast<int>(static_cast<unsigned char>(k.byte[0]));
  }
}

TEST(TerminalTest, LaterDrawingsSendOnlyWhatChanged) {
  CapturedRuntime cr(/*terminal=*/true);
  Runtime& rt = *cr.rt;
  rt.clear_screen();
  rt.write_text("AB");
  rt.pause(0);  // a pause shows the screen as it is
  std::string before = cr.shown;
  rt.set_cursor(1, 2);
  rt.write_text("C");
  rt.pause(0);
  // The A in column 1 is left alone; the whole update is a move to row 1, column 2 and the new
  // character.
  EXPECT_EQ(cr.shown.substr(before.size()), "\x1b[1;2HC");
}

TEST(TerminalTest, AnotherProgramGetsTheTerminalAndTheScreenIsRedrawnAfter) {
  CapturedRuntime cr(/*terminal=*/true);
  Runtime& rt = *cr.rt;
  rt.clear_screen();
  rt.write_text("PANEL");
  std::string before = cr.shown;
  // The program started prints nothing itself.
  rt.run_command({"true"});
  std::string around = cr.shown.substr(before.size());
  // First the screen as it is, then colours reset and the cursor shown below
  // it; afterwards the terminal is cleared and everything drawn again.
  std::size_t handed_over = around.find("\x1b[0m\x1b[25;1H\r\n\x1b[?25h");
  // The position is used for cutting below, so the test cannot go on without it.
  ASSERT_NE(handed_over, std::string::npos) << around;
  EXPECT_NE(around.substr(0, handed_over).find("PANEL"), std::string::npos);
  std::string after = around.substr(handed_over);
  std::size_t cleared = after.find("\x1b[2J");
  ASSERT_NE(cleared, std::string::npos);
  // Searched from the clear onward, because a PANEL drawn before it would have been wiped from the
  // terminal.
  EXPECT_NE(after.find("PANEL", cleared), std::string::npos);
}

TEST(TerminalTest, DrawsAtMostAbout30TimesASecond) {
  CapturedRuntime cr(/*terminal=*/true);
  Runtime& rt = *cr.rt;
  // Taken before the run, so the measured time also covers the final drawing and the frame limit
  // derived from it is not too tight.
  auto start = std::chrono::steady_clock::now();
  rt.run([&] {
    rt.clear_screen();
    for (int i = 0; i < 200000; ++i) {
      rt.set_cursor(1, 1);
      rt.write_text(Single(static_cast<float>(i)));
    }
  });
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start)
                .count();
  // The clear, the final drawing and the closing sequence, plus the frames.
  EXPECT_LE(cr.writes, 3 + ms / 33 + 1) << ms << " ms";
  // Skipped frames must not lose content: the console holds the last number, whose sign blank, six
  // digits and trailing blank fill 8 columns.
  EXPECT_EQ(rt.console().row_bytes(1).substr(0, 8), " 199999 ");
  // Later frames are drawn over the first without clearing again.
  EXPECT_EQ(count_of(cr.shown, "\x1b[2J"), 1);
}

TEST(CodePage437, BytesBecomeTheirScreenGlyphs) {
  EXPECT_EQ(textrt::cp437_to_utf8(std::string("A\xB1\xDB\x01\x1B\x7F", 6)), "A▒█☺←⌂");
  // NUL has no glyph of its own here and shows as a blank. The length is given because a plain
  // literal would end at the NUL.
  EXPECT_EQ(textrt::cp437_to_utf8(std::string(1, '\0')), " ");
  EXPECT_EQ(textrt::cp437_glyphs()[0xC4], "─");
}

// A presenter that counts how often the run time lets it look.
class CountingPresenter final : public ScreenPresenter {
 public:
  CountingPresenter(int& looks, uint32_t per_notice) : looks_(looks), per_notice_(per_notice) {}
  void early_item(std::string_view) override {}
  void early_line_end() override {}
  void changed(const Console&) override { ++looks_; }
  // How many console statements pass between two calls of changed().
  uint32_t statements_per_notice() const override { return per_notice_; }
  void refresh(const Console&) override {}
  void suspend(const Console&) override {}
  void resume(const Console&) override {}
  void finish(const Console&) override {}

 private:
  // The Runtime owns the presenter, so the count lives outside it, in the test, and must be
  // declared before the Runtime to outlive it.
  int& looks_;
  uint32_t per_notice_;
};

TEST(PresenterNoticeTest, EveryNthConsoleStatementAsThePresenterAsks) {
  for (uint32_t n : {1u, 3u, 64u}) {
    int looks = 0;
    RuntimeOptions options;
    options.presenter = [&looks, n] { return std::make_unique<CountingPresenter>(looks, n); };
    Runtime rt(std::move(options));
    // 192 divides evenly by 1, 3 and 64, so the expected looks are 192, 64 and 3 with no
    // remainder.
    for (int i = 0; i < 192; ++i) rt.write_text("x");
    EXPECT_EQ(looks, static_cast<int>(192 / n)) << n;
  }
}

TEST(PresenterNoticeTest, AHeldPresenterLooksOnlyWhenTheConsoleIsCurrent) {
  int looks = 0;
  RuntimeOptions options;
  options.presenter = [&looks] { return std::make_unique<CountingPresenter>(looks, 1); };
  Runtime rt(std::move(options));
  BulkAccess bulk(rt);
  bulk.hold_presenter(true);
  // With one notice per statement these would be ten looks. While held they cause none, and
  // console_current() then gives a single look for them all.
  for (int i = 0; i < 10; ++i) rt.set_cursor(2, 1);
  EXPECT_EQ(looks, 0);
  bulk.console_current();
  EXPECT_EQ(looks, 1);
  bulk.hold_presenter(false);
  rt.write_text("x");
  rt.write_text("y");
  // One look from console_current() and one for each write after the release; letting go of the
  // hold adds none.
  EXPECT_EQ(looks, 3);
}

}  // namespace
}  // namespace textrt::testing
