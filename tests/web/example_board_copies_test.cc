// The web page and the picture of each ANSI bulletin of the example board,
// checked against what a terminal shows: the bulletins come from a run of
// the built norvane on a copy of examples/, the pages are rendered by
// headless Chromium, the pictures read back with libpng. What each cell must
// hold is worked out from the plain copy of the same bulletin and the
// colours the ANSI copy gives each part of it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "outputs/bulletin_copies.h"
#include "stats/run_options.h"
#include "tests/support/fault_host.h"
#include "tests/support/scratch_folder.h"
#include "tests/web/png_image.h"
#include "textrt/code_page_437.h"

namespace norvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 80;
constexpr unsigned char kBar = 177;
constexpr unsigned char kFormFeed = 12;

// Colours as the screen numbers them; bold makes them bright.
enum Colour { kBlack = 0, kRed = 9, kGreen = 10, kYellow = 11, kCyan = 14, kWhite = 15 };
constexpr std::array<Rgb, 16> kPalette = {{{0, 0, 0},
                                           {170, 0, 0},
                                           {0, 170, 0},
                                           {170, 85, 0},
                                           {0, 0, 170},
                                           {170, 0, 170},
                                           {0, 170, 170},
                                           {170, 170, 170},
                                           {85, 85, 85},
                                           {255, 85, 85},
                                           {85, 255, 85},
                                           {255, 255, 85},
                                           {85, 85, 255},
                                           {255, 85, 255},
                                           {85, 255, 255},
                                           {255, 255, 255}}};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> crlf_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(bytes.substr(start, at - start));
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// What one cell of the screen must show: its glyph and, for a glyph that is
// not a blank, its foreground. The background is black everywhere.
struct Cell {
  unsigned char glyph = ' ';
  int fg = kBlack;
};
using Row = std::array<Cell, kColumns>;

struct ExpectedScreen {
  std::vector<Row> rows;

  // Puts a line of the plain copy at `row`, `col` (0-based): its bar blocks
  // in `bar_colour`, every other glyph in `text_colour`.
  void place(std::size_t row, std::size_t col, const std::string& line, int text_colour,
             int bar_colour) {
    ASSERT_LE(col + line.size(), static_cast<std::size_t>(kColumns)) << line;
    if (rows.size() <= row) rows.resize(row + 1);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto glyph = static_cast<unsigned char>(line[i]);
      rows[row][col + i] = {glyph, glyph == kBar ? bar_colour : text_colour};
    }
  }
};

// The plain copy's lines; the form feed that begins it is not shown.
std::vector<std::string> plain_lines(const std::string& plain) {
  std::vector<std::string> lines = crlf_lines(plain);
  if (!lines.empty() && !lines[0].empty() && static_cast<unsigned char>(lines[0][0]) == kFormFeed) {
    lines[0].erase(0, 1);
  }
  return lines;
}

// The listing: one line a row, the scale in cyan, each group's bars in the
// group's colour (yellow rows 4-9, cyan 11-15, red 17-22), the rest white.
ExpectedScreen listing_screen(const std::vector<std::string>& lines) {
  ExpectedScreen s;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int bar = i >= 3 && i <= 8 ? kYellow : i >= 10 && i <= 14 ? kCyan : kRed;
    s.place(i, 0, lines[i], i == 1 ? kCyan : kWhite, bar);
  }
  return s;
}

// A graph: title and blank line, then the rows in two columns from screen
// row 3: the first `left` rows at column 1, the others at column 41; then
// the blank line and the footer below the longer column. Row colours
// alternate from `first_red`.
ExpectedScreen graph_screen(const std::vector<std::string>& lines, std::size_t left,
                            bool first_red) {
  ExpectedScreen s;
  const std::size_t count = lines.size() - 4;
  s.place(0, 0, lines[0], kWhite, kWhite);
  s.place(1, 0, lines[1], kWhite, kWhite);
  for (std::size_t i = 0; i < count; ++i) {
    const bool red = first_red != (i % 2 == 1);
    const std::size_t row = 2 + (i < left ? i : i - left);
    s.place(row, i < left ? 0 : 40, lines[2 + i], kWhite, red ? kRed : kYellow);
  }
  const std::size_t below = 2 + count - left;
  s.place(below, 0, lines[2 + count], kWhite, kWhite);
  s.place(below + 1, 0, lines[3 + count], kWhite, kWhite);
  return s;
}

// The summary: each rate class's two lines in its colour, headings cyan,
// each node's line in its colour; an average line has the colour of the
// maximum line above it.
ExpectedScreen summary_screen(const std::vector<std::string>& lines) {
  struct Marker {
    const char* text;
    int colour;
  };
  constexpr Marker kMarkers[] = {{"- Zmodem/Puma Status -", kCyan},
                                 {"- Calls by the Nodes -", kCyan},
                                 {" 1200 Baud-", kRed},
                                 {" 2400 Baud-", kWhite},
                                 {" 9600 Baud-", kYellow},
                                 {"14400 Baud-", kGreen},
                                 {"Node #1-", kRed},
                                 {"Node #2-", kYellow},
                                 {"Node #3-", kGreen}};
  ExpectedScreen s;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int colour = kWhite;
    for (const Marker& m : kMarkers) {
      if (lines[i].find(m.text) != std::string::npos) colour = m.colour;
    }
    s.place(i, 0, lines[i], colour, colour);
  }
  return s;
}

constexpr char kBoardName[] = "The Example <BBS> & Co";

struct Bulletin {
  const char* plain;
  const char* ansi;
  std::size_t screen_rows;  // the example board: 5 doors, calls on all three nodes
  bool has_bars;
};
constexpr Bulletin kBulletins[] = {{"STATS", "STATSG", 23, true},
                                   {"HOURS", "HOURSG", 16, true},
                                   {"DOORUSE", "DOORUSEG", 7, true},
                                   {"XFER", "XFERG", 22, false}};

// Runs `argv` with standard output and error to files; its exit status.
int run_program(const std::vector<std::string>& argv, const fs::path& cwd, const fs::path& out,
                const fs::path& err) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ExampleBoardCopies : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(test_support::ScratchFolder::make_folder("norvane-web"));
    const fs::path board = *root_ / "board";
    fs::create_directories(board);
    const fs::path examples = fs::path(TEST_SOURCE_DIR) / "../examples";
    for (const char* name : {"CALLER1", "CALLER2", "CALLER3", "DOORS.LST"}) {
      fs::copy_file(examples / name, board / name);
    }
    fs::copy_file(examples / "norvane.cfg", board / "NORVANE.CFG");
    // The night as the example's nightly job runs it: pages, pictures and
    // the JSON in folders of their own.
    ASSERT_EQ(run_program({NORVANE_PROGRAM, "--board", kBoardName, "--json", "../stats.json",
                           "--html", "../html", "--png", "../png", "NORVANE.CFG"},
                          board, *root_ / "norvane.out", *root_ / "norvane.err"),
              0)
        << read_file(*root_ / "norvane.err");
    // The outputs' failures would be told on standard error.
    html_error_ = new std::string(read_file(*root_ / "norvane.err"));
    png_error_ = new std::string(*html_error_);
    ready_ = true;
  }

  void SetUp() override { ASSERT_TRUE(ready_) << "the example board's run failed"; }

  static void TearDownTestSuite() {
    if (root_) fs::remove_all(*root_);
    delete root_;
    delete html_error_;
    delete png_error_;
  }

  // The screen the ANSI copy of `b` must show, from its plain copy.
  static ExpectedScreen expected_screen(const Bulletin& b) {
    const fs::path board = *root_ / "board";
    const std::vector<std::string> lines = plain_lines(read_file(board / b.plain));
    const std::size_t doors = plain_lines(read_file(board / "DOORUSE")).size() - 4;
    // The colour toggle runs on through every graph: the plain hour graph
    // leaves it as it was, the plain door graph flips it once per door.
    const bool first_red = doors % 2 == 1;
    const std::string name = b.plain;
    if (name == "STATS") return listing_screen(lines);
    if (name == "HOURS") return graph_screen(lines, 12, first_red);
    if (name == "DOORUSE") return graph_screen(lines, doors / 2, first_red);
    return summary_screen(lines);
  }

  static bool ready_;
  static fs::path* root_;
  static std::string* html_error_;
  static std::string* png_error_;
};

bool ExampleBoardCopies::ready_ = false;
fs::path* ExampleBoardCopies::root_ = nullptr;
std::string* ExampleBoardCopies::html_error_ = nullptr;
std::string* ExampleBoardCopies::png_error_ = nullptr;

int distance(const Rgb& a, const Rgb& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// --- The pictures: libansilove draws 8x16 cells in the sixteen colours,
// without smoothing, so a cell holds its foreground and its background only.

TEST_F(ExampleBoardCopies, PicturesShowEveryCellInItsColours) {
  ASSERT_EQ(*png_error_, "");
  for (const Bulletin& b : kBulletins) {
    SCOPED_TRACE(b.ansi);
    const ExpectedScreen expected = expected_screen(b);
    ASSERT_EQ(expected.rows.size(), b.screen_rows);
    PngImage image;
    ASSERT_EQ(read_png((*root_ / "png" / (std::string(b.ansi) + ".png")).string(), image), "");
    ASSERT_EQ(image.width, kColumns * 8);
    ASSERT_EQ(image.height, static_cast<int>(b.screen_rows) * 16);
    int bar_cells = 0;
    for (std::size_t r = 0; r < expected.rows.size(); ++r) {
      for (std::size_t c = 0; c < kColumns; ++c) {
        const Cell& cell = expected.rows[r][c];
        const bool shown = cell.glyph != ' ';
        bool fg_seen = false;
        bool other_seen = false;
        for (int y = 0; y < 16; ++y) {
          for (int x = 0; x < 8; ++x) {
            const Rgb p = image.at(static_cast<int>(c) * 8 + x, static_cast<int>(r) * 16 + y);
            if (shown && p == kPalette[static_cast<std::size_t>(cell.fg)]) {
              fg_seen = true;
            } else if (!(p == kPalette[kBlack])) {
              other_seen = true;
            }
          }
        }
        EXPECT_TRUE(fg_seen || !shown) << "row " << r + 1 << " column " << c + 1;
        EXPECT_FALSE(other_seen) << "row " << r + 1 << " column " << c + 1;
        bar_cells += cell.glyph == kBar;
      }
    }
    EXPECT_EQ(bar_cells > 0, b.has_bars);
  }
}

// --- The pages, in a real browser.

fs::path chromium_program() {
  const char* given = std::getenv("CHROMIUM");
  const fs::path program = given && *given ? given : "/usr/bin/chromium";
  return access(program.c_str(), X_OK) == 0 ? program : fs::path();
}

// Whether Chromium runs without its sandbox: as root, which it refuses one
// for, and where none can be had (a container or chroot without user
// namespaces or the setuid helper of chromium-sandbox).
bool chromium_without_sandbox = geteuid() == 0;

// Runs headless Chromium on `page` (a file, or a URL such as about:blank) with
// `extra` arguments (a screenshot or a DOM dump), standard output into `out`.
int run_chromium(const fs::path& program, const fs::path& work, const fs::path& page,
                 const std::vector<std::string>& extra, const fs::path& out) {
  static int runs = 0;
  const fs::path profile = work / ("profile-" + std::to_string(++runs));
  fs::create_directories(profile);
  std::vector<std::string> argv = {"timeout",
                                   "120",
                                   program.string(),
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--hide-scrollbars",
                                   "--user-data-dir=" + profile.string()};
  if (chromium_without_sandbox) argv.push_back("--no-sandbox");
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(page.is_absolute() ? "file://" + page.string() : page.string());
  const int status = run_program(argv, work, out, work / "chromium.err");
  fs::remove_all(profile);
  return status;
}

// The text of the page's screen from a DOM dump: the rows of the <pre>, tags
// left out and the entities the page uses read back.
std::vector<std::string> screen_text(const std::string& dom) {
  const std::size_t open = dom.find("<pre class=\"screen\">");
  const std::size_t close = dom.find("</pre>", open);
  if (open == std::string::npos || close == std::string::npos) return {};
  std::string text;
  for (std::size_t i = open + std::string("<pre class=\"screen\">").size(); i < close; ++i) {
    if (dom[i] == '<') {
      i = dom.find('>', i);
      continue;
    }
    text += dom[i];
  }
  for (const auto& [entity, c] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", "\u00a0"}, {"&amp;", "&"}}) {
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;) {
      text.replace(at, entity.size(), c);
    }
  }
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) {
    rows.push_back(text.substr(start, at - start));
  }
  rows.push_back(text.substr(start));
  return rows;
}

// The screen's box in a screenshot: every pixel that is black (the page
// around it, its heading and its links are not).
struct Box {
  int left = -1, top = -1, right = -1, bottom = -1;
};
Box screen_box(const PngImage& shot) {
  Box box;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (!(shot.at(x, y) == kPalette[kBlack])) continue;
      if (box.left < 0 || x < box.left) box.left = x;
      if (box.top < 0) box.top = y;
      box.right = std::max(box.right, x + 1);
      box.bottom = y + 1;
    }
  }
  return box;
}

// Checks the middle of a cell of the screenshot: a smoothed glyph mixes its
// foreground with the black background, so every pixel must lie between the
// two; the strokes of a letter, a digit or a bar block, which cross the
// middle of the cell, must reach the foreground itself.
void expect_cell(const PngImage& shot, double x0, double y0, double w, double h, const Cell& cell,
                 std::size_t row, std::size_t col) {
  constexpr int kTolerance = 40;
  const Rgb fg = kPalette[static_cast<std::size_t>(cell.glyph == ' ' ? kBlack : cell.fg)];
  int best = 1 << 30;
  int worst_mix = 0;
  for (int y = static_cast<int>(y0 + h * 0.2); y < static_cast<int>(y0 + h * 0.8); ++y) {
    for (int x = static_cast<int>(x0 + w * 0.2); x < static_cast<int>(x0 + w * 0.8); ++x) {
      const Rgb p = shot.at(x, y);
      best = std::min(best, distance(p, fg));
      // The nearest mix t * fg of the pixel; how far the pixel is from it.
      const double fg_len = fg.r * fg.r + fg.g * fg.g + fg.b * fg.b;
      const double t =
          fg_len == 0 ? 0 : std::clamp((p.r * fg.r + p.g * fg.g + p.b * fg.b) / fg_len, 0.0, 1.0);
      const Rgb mix{static_cast<int>(t * fg.r), static_cast<int>(t * fg.g),
                    static_cast<int>(t * fg.b)};
      worst_mix = std::max(worst_mix, distance(p, mix));
    }
  }
  if (std::isalnum(cell.glyph) || cell.glyph == kBar) {
    EXPECT_LE(best, kTolerance) << "row " << row + 1 << " column " << col + 1;
  }
  EXPECT_LE(worst_mix, kTolerance) << "row " << row + 1 << " column " << col + 1;
}

TEST_F(ExampleBoardCopies, PagesShowTheBulletinsInAHeadlessBrowser) {
  ASSERT_EQ(*html_error_, "");
  const fs::path chromium = chromium_program();
  if (chromium.empty()) {
    if (std::getenv("NORVANE_REQUIRE_BROWSER")) FAIL() << "chromium is required and not installed";
    GTEST_SKIP() << "chromium is not installed: the pages were not rendered in a browser";
  }
  // A first run on an empty page: with the sandbox, then, if that cannot
  // start, without; a browser that runs neither way cannot be had here.
  const fs::path blank_dom = *root_ / "blank.dom";
  if (run_chromium(chromium, *root_, "about:blank", {"--dump-dom"}, blank_dom) != 0 &&
      !chromium_without_sandbox) {
    const std::string sandboxed_error = read_file(*root_ / "chromium.err");
    chromium_without_sandbox = true;
    if (run_chromium(chromium, *root_, "about:blank", {"--dump-dom"}, blank_dom) == 0) {
      std::cout << "chromium has no usable sandbox here; run with --no-sandbox:\n"
                << sandboxed_error.substr(0, 400) << "\n";
    }
  }
  if (read_file(blank_dom).find("<body>") == std::string::npos) {
    const std::string why =
        "chromium cannot run here: " + read_file(*root_ / "chromium.err").substr(0, 400) + "\n";
    if (std::getenv("NORVANE_REQUIRE_BROWSER")) FAIL() << why;
    GTEST_SKIP() << why << "the pages were not rendered in a browser";
  }
  const auto& glyphs = textrt::cp437_glyphs();
  for (const Bulletin& b : kBulletins) {
    SCOPED_TRACE(b.ansi);
    const ExpectedScreen expected = expected_screen(b);
    const fs::path page = *root_ / "html" / (std::string(b.ansi) + ".html");
    const fs::path shot_path = *root_ / (std::string(b.ansi) + "-shot.png");
    const fs::path dom_path = *root_ / (std::string(b.ansi) + ".dom");
    ASSERT_EQ(run_chromium(chromium, *root_, page,
                           {"--screenshot=" + shot_path.string(), "--window-size=1280,900"},
                           *root_ / "shot.out"),
              0)
        << read_file(*root_ / "chromium.err");
    ASSERT_EQ(run_chromium(chromium, *root_, page, {"--dump-dom"}, dom_path), 0)
        << read_file(*root_ / "chromium.err");

    // The text, row by row: every row is 80 cells, blanks included.
    const std::vector<std::string> text = screen_text(read_file(dom_path));
    ASSERT_EQ(text.size(), expected.rows.size());
    for (std::size_t r = 0; r < text.size(); ++r) {
      std::string want;
      for (const Cell& cell : expected.rows[r]) want += glyphs[cell.glyph];
      EXPECT_EQ(text[r], want) << "row " << r + 1;
    }

    // Kept in the build for a look, and for the README's picture.
    const fs::path kept = fs::path(TEST_BINARY_DIR) / "web-pages";
    fs::create_directories(kept);
    fs::copy_file(shot_path, kept / (std::string(b.ansi) + ".png"),
                  fs::copy_options::overwrite_existing);

    PngImage shot;
    ASSERT_EQ(read_png(shot_path.string(), shot), "");
    const Box box = screen_box(shot);
    ASSERT_GT(box.right - box.left, 0);
    const double w = (box.right - box.left) / static_cast<double>(kColumns);
    const double h = (box.bottom - box.top) / static_cast<double>(expected.rows.size());
    ASSERT_GE(w, 6);
    ASSERT_GE(h, 12);
    int bar_cells = 0;
    for (std::size_t r = 0; r < expected.rows.size(); ++r) {
      for (std::size_t c = 0; c < kColumns; ++c) {
        const Cell& cell = expected.rows[r][c];
        expect_cell(shot, box.left + w * static_cast<double>(c),
                    box.top + h * static_cast<double>(r), w, h, cell, r, c);
        bar_cells += cell.glyph == kBar;
      }
    }
    EXPECT_EQ(bar_cells > 0, b.has_bars);
  }
}

// Takes a screenshot of `page` at `width` pixels wide.
PngImage screenshot(const fs::path& chromium, const fs::path& root, const fs::path& page, int width,
                    int height) {
  const fs::path shot_path = root / (page.stem().string() + "-" + std::to_string(width) + ".png");
  PngImage shot;
  EXPECT_EQ(run_chromium(chromium, root, page,
                         {"--screenshot=" + shot_path.string(),
                          "--window-size=" + std::to_string(width) + "," + std::to_string(height)},
                         root / "shot.out"),
            0)
      << read_file(root / "chromium.err");
  EXPECT_EQ(read_png(shot_path.string(), shot), "");
  return shot;
}

fs::path required_chromium() {
  const fs::path chromium = chromium_program();
  if (chromium.empty() && std::getenv("NORVANE_REQUIRE_BROWSER")) {
    ADD_FAILURE() << "chromium is required and not installed";
  }
  return chromium;
}

// At its natural size a page's screen is the picture: 640 pixels wide, 16
// to a row, the same glyphs, so the screenshot's screen matches the --png
// picture cell by cell. Where a bar block sits above another, the rows
// between them hold its foreground (no seam), and the underscore rule under
// the listing's scale is one unbroken white line.
TEST_F(ExampleBoardCopies, PagesMatchThePicturesCellByCell) {
  ASSERT_EQ(*html_error_, "");
  const fs::path chromium = required_chromium();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
  for (const Bulletin& b : kBulletins) {
    SCOPED_TRACE(b.ansi);
    const ExpectedScreen expected = expected_screen(b);
    PngImage picture;
    ASSERT_EQ(read_png((*root_ / "png" / (std::string(b.ansi) + ".png")).string(), picture), "");
    const PngImage shot =
        screenshot(chromium, *root_, *root_ / "html" / (std::string(b.ansi) + ".html"), 1280, 900);
    const Box box = screen_box(shot);
    ASSERT_EQ(box.right - box.left, kColumns * 8);
    ASSERT_EQ(box.bottom - box.top, picture.height);
    int cells_off = 0;
    for (int r = 0; r < picture.height / 16; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        int off = 0;
        for (int y = 0; y < 16; ++y) {
          for (int x = 0; x < 8; ++x) {
            const int px = c * 8 + x;
            const int py = r * 16 + y;
            off += distance(shot.at(box.left + px, box.top + py), picture.at(px, py)) > 48;
          }
        }
        EXPECT_EQ(off, 0) << "row " << r + 1 << " column " << c + 1;
        cells_off += off > 0;
      }
    }
    EXPECT_EQ(cells_off, 0);

    // No seam: between two vertically adjacent bar blocks, the last pixel
    // row of the upper and the first of the lower both show the bar.
    int joins = 0;
    for (std::size_t r = 0; r + 1 < expected.rows.size(); ++r) {
      for (std::size_t c = 0; c < kColumns; ++c) {
        const Cell& up = expected.rows[r][c];
        const Cell& down = expected.rows[r + 1][c];
        if (up.glyph != kBar || down.glyph != kBar) continue;
        for (const Cell* cell : {&up, &down}) {
          const int y = static_cast<int>(r) * 16 + (cell == &up ? 15 : 16);
          int lit = 0;
          for (int x = 0; x < 8; ++x) {
            lit += distance(shot.at(box.left + static_cast<int>(c) * 8 + x, box.top + y),
                            kPalette[static_cast<std::size_t>(cell->fg)]) <= 48;
          }
          EXPECT_GE(lit, 4) << "seam below row " << r + 1 << " column " << c + 1;
        }
        ++joins;
      }
    }
    EXPECT_EQ(joins > 0, b.has_bars);

    // The listing's rule: a row of underscores, drawn as one white line.
    if (std::string(b.plain) == "STATS") {
      std::size_t rule_row = expected.rows.size();
      int first = -1;
      int last = -1;
      for (std::size_t r = 0; r < expected.rows.size() && first < 0; ++r) {
        for (int c = 0; c < kColumns; ++c) {
          if (expected.rows[r][static_cast<std::size_t>(c)].glyph != '_') continue;
          if (first < 0) first = c;
          last = c;
          rule_row = r;
        }
      }
      ASSERT_GE(first, 0) << "no underscore in the listing";
      // The underscore's line is the row of its cell where the glyph has
      // every pixel set.
      int line_y = -1;
      for (int y = 0; y < 16 && line_y < 0; ++y) {
        bool full = true;
        for (int x = 0; x < 8; ++x) {
          full = full && shot.at(box.left + first * 8 + x,
                                 box.top + static_cast<int>(rule_row) * 16 + y) == kPalette[kWhite];
        }
        if (full) line_y = y;
      }
      ASSERT_GE(line_y, 0) << "the underscore has no white line";
      for (int c = first; c <= last; ++c) {
        if (expected.rows[rule_row][static_cast<std::size_t>(c)].glyph != '_') continue;
        for (int x = 0; x < 8; ++x) {
          EXPECT_EQ(
              shot.at(box.left + c * 8 + x, box.top + static_cast<int>(rule_row) * 16 + line_y),
              kPalette[kWhite])
              << "column " << c + 1;
        }
      }
    }
  }
}

// On a phone 390 pixels wide the screen shrinks to the page: every one of
// the 80 columns is on the screen, each glyph where the grid puts it.
TEST_F(ExampleBoardCopies, PhoneWidthShowsAllEightyColumns) {
  ASSERT_EQ(*html_error_, "");
  const fs::path chromium = required_chromium();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
  for (const Bulletin& b : kBulletins) {
    SCOPED_TRACE(b.ansi);
    const ExpectedScreen expected = expected_screen(b);
    const PngImage shot =
        screenshot(chromium, *root_, *root_ / "html" / (std::string(b.ansi) + ".html"), 390, 844);
    ASSERT_EQ(shot.width, 390);
    const Box box = screen_box(shot);
    EXPECT_LE(box.right, 390);
    EXPECT_GE(box.right - box.left, 370);  // 390 less the page's margins
    const double w = (box.right - box.left) / static_cast<double>(kColumns);
    const double h = w * 2;
    EXPECT_NEAR(box.bottom - box.top, h * static_cast<double>(expected.rows.size()), 2);
    for (std::size_t r = 0; r < expected.rows.size(); ++r) {
      for (std::size_t c = 0; c < kColumns; ++c) {
        const Cell& cell = expected.rows[r][c];
        if (cell.glyph != kBar && !std::isalnum(cell.glyph)) continue;
        // A shrunken glyph is smoothed: its cell holds pixels nearer its
        // colour than black is (every colour here has a channel of 255).
        int best = 1 << 30;
        const Rgb fg = kPalette[static_cast<std::size_t>(cell.fg)];
        for (int y = static_cast<int>(box.top + h * static_cast<double>(r));
             y < static_cast<int>(box.top + h * static_cast<double>(r + 1)); ++y) {
          for (int x = static_cast<int>(box.left + w * static_cast<double>(c));
               x < static_cast<int>(box.left + w * static_cast<double>(c + 1)); ++x) {
            best = std::min(best, distance(shot.at(x, y), fg));
          }
        }
        EXPECT_LE(best, 128) << "row " << r + 1 << " column " << c + 1;
      }
    }
  }
}

// The links of a page's DOM: every href and src, %XX read back.
std::vector<std::string> links_in(const std::string& dom) {
  std::vector<std::string> links;
  for (const std::string attribute : {" href=\"", " src=\""}) {
    for (std::size_t at = dom.find(attribute); at != std::string::npos;
         at = dom.find(attribute, at + 1)) {
      const std::size_t start = at + attribute.size();
      const std::string raw = dom.substr(start, dom.find('"', start) - start);
      std::string link;
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size()) {
          link += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else if (raw.compare(i, 5, "&amp;") == 0) {
          link += '&';
          i += 4;
        } else {
          link += raw[i];
        }
      }
      links.push_back(link);
    }
  }
  return links;
}

// Every link of the index and of every page leads to a file of the night:
// the index lists every page (plain and ANSI) by its title with the
// picture's thumbnail and the JSON; each page leads to the index, to its
// neighbours and to its picture.
TEST_F(ExampleBoardCopies, EveryLinkResolves) {
  ASSERT_EQ(*html_error_, "");
  const fs::path chromium = required_chromium();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
  const fs::path html = *root_ / "html";
  std::vector<std::string> pages = {"index.html"};
  for (const Bulletin& b : kBulletins) {
    pages.push_back(std::string(b.plain) + ".html");
    pages.push_back(std::string(b.ansi) + ".html");
  }
  std::map<std::string, std::vector<std::string>> links;
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(fs::exists(html / page));
    const fs::path dom = *root_ / (page + ".dom");
    ASSERT_EQ(run_chromium(chromium, *root_, html / page, {"--dump-dom"}, dom), 0);
    links[page] = links_in(read_file(dom));
    for (const std::string& link : links[page]) {
      EXPECT_TRUE(fs::exists(html / link)) << link;
    }
  }
  const std::string index_dom = read_file(*root_ / "index.html.dom");
  EXPECT_NE(index_dom.find("The Example &lt;BBS&gt; &amp; Co"), std::string::npos);
  for (const Bulletin& b : kBulletins) {
    const std::string ansi = std::string(b.ansi) + ".html";
    const std::string plain = std::string(b.plain) + ".html";
    const auto& index_links = links["index.html"];
    for (const std::string& want : {ansi, plain, "../png/" + std::string(b.ansi) + ".png"}) {
      EXPECT_NE(std::find(index_links.begin(), index_links.end(), want), index_links.end()) << want;
    }
    const auto& page_links = links[ansi];
    for (const std::string& want :
         {std::string("index.html"), "../png/" + std::string(b.ansi) + ".png"}) {
      EXPECT_NE(std::find(page_links.begin(), page_links.end(), want), page_links.end())
          << ansi << " " << want;
    }
  }
  const auto& index_links = links["index.html"];
  EXPECT_NE(std::find(index_links.begin(), index_links.end(), "../stats.json"), index_links.end());
  // The pages in the run's order: each one's next leads to the one after it.
  const std::vector<std::string> order = {"STATS.html",    "HOURS.html",  "DOORUSE.html",
                                          "XFER.html",     "STATSG.html", "HOURSG.html",
                                          "DOORUSEG.html", "XFERG.html"};
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    const std::string dom = read_file(*root_ / (order[i] + ".dom"));
    EXPECT_NE(dom.find("<a href=\"" + order[i + 1] + "\" rel=\"next\">"), std::string::npos)
        << order[i];
    const std::string next_dom = read_file(*root_ / (order[i + 1] + ".dom"));
    EXPECT_NE(next_dom.find("<a href=\"" + order[i] + "\" rel=\"prev\">"), std::string::npos)
        << order[i + 1];
  }
}

// Every file under `dir`, by its path there, with its bytes.
std::map<std::string, std::string> files_under(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    files[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? read_file(e.path()) : "";
  }
  return files;
}

// A night whose third page cannot be written: the pages and the pictures
// of the night before stay whole and every link of them still resolves;
// standard error and the status say so, and the JSON tells that neither
// the pages nor the pictures were written.
TEST_F(ExampleBoardCopies, FailedNightLeavesThePreviousSetWhole) {
  ASSERT_EQ(*html_error_, "");
  const auto pages_before = files_under(*root_ / "html");
  const auto pictures_before = files_under(*root_ / "png");
  ASSERT_GT(pages_before.size(), 8u);

  int creates = 0;
  textrt::RuntimeOptions options;
  options.arguments = {"--json", "../stats.json", "--html",     "../html",
                       "--png",  "../png",        "NORVANE.CFG"};
  options.module_name = "NORVANE ";
  options.terminal = false;
  options.real_pauses = false;
  options.output = [](std::string_view) {};
  // The run's names are taken in the board's folder, its host's working
  // folder.
  textrt::PosixHost in_board((*root_ / "board").string());
  options.host = std::make_shared<test_support::FaultHost>(
      [&](test_support::FileStep step, const std::string& path) {
        return step == test_support::FileStep::Create && path.ends_with(".html") && ++creates == 3
                   ? ENOSPC
                   : 0;
      },
      in_board);
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* messages = open_memstream(&bytes, &size);
  const int status = run_command_line(options, messages);
  std::fclose(messages);
  const std::string said(bytes, size);
  std::free(bytes);

  EXPECT_EQ(status, 4);
  EXPECT_NE(said.find("--html ../html: ../html/"), std::string::npos) << said;
  EXPECT_NE(said.find(std::strerror(ENOSPC)), std::string::npos) << said;
  EXPECT_NE(said.find("--png ../png: not written"), std::string::npos) << said;
  EXPECT_TRUE(files_under(*root_ / "html") == pages_before);
  EXPECT_TRUE(files_under(*root_ / "png") == pictures_before);
  for (const auto& e : fs::directory_iterator(*root_)) {
    EXPECT_FALSE(e.path().filename().string().ends_with(".part")) << e.path();
  }
  const std::string json = read_file(*root_ / "stats.json");
  EXPECT_NE(json.find("\"option\": \"--html\""), std::string::npos) << json;
  EXPECT_EQ(json.find("\"written\": true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"written\": false"), std::string::npos) << json;
}

}  // namespace
}  // namespace norvane::testing
