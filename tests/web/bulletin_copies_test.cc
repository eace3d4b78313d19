// The pages and pictures made from small ANSI files of the test's own: what
// the HTML holds for bytes that are not text, the title and the index, the
// picture's cells, and how each writer reports a folder or file it cannot
// make.
#include "outputs/bulletin_copies.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/web/png_image.h"

namespace norvane::testing {
namespace {

namespace fs = std::filesystem;

const std::string kEsc = "\x1b";
const std::string kAnsiStart = "@POFF@" + kEsc + "[2J";
const std::string kWhite = kEsc + "[37;40;1m";
const std::string kRed = kEsc + "[31;40;1m";

class BulletinCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("norvane-copies");
    root_ = folder_->path();
  }
  void TearDown() override { folder_.reset(); }

  // A bulletin file holding `bytes`, named `name`.
  AnsiBulletin bulletin(const std::string& name, const std::string& bytes) {
    const fs::path path = root_ / ("in-" + std::to_string(count_++));
    std::ofstream(path, std::ios::binary) << bytes;
    return {path.string(), name};
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::optional<test_support::ScratchFolder> folder_;
  fs::path root_;
  int count_ = 0;
};

// The page's text between its tags.
std::string text_of(const std::string& html) {
  std::string text;
  bool in_tag = false;
  for (char c : html) {
    if (c == '<') in_tag = true;
    if (!in_tag) text += c;
    if (c == '>') in_tag = false;
  }
  return text;
}

TEST_F(BulletinCopies, PageEscapesEveryByteThatIsNotText) {
  // A door list may hold any bytes, and the door graph writes its names as
  // they are: markup characters, NUL and an ESC that opens no sequence.
  const std::string names = std::string("<b>&amp;\"x\"", 11) + '\0' + kEsc + "Z";
  const std::string html_dir = (root_ / "html").string();
  ASSERT_EQ(write_html_copies(
                {bulletin("DOORS", kAnsiStart + kWhite + "Door Usage\r\n" + kRed + names + "\r\n")},
                html_dir, "12-22-2026"),
            "");
  const std::string html = read(root_ / "html/DOORS.html");
  for (unsigned char c : html) {
    EXPECT_TRUE(c == '\n' || c >= 0x20) << "raw byte " << int(c);
  }
  const std::string text = text_of(html);
  EXPECT_NE(text.find("&lt;b&gt;&amp;amp;&quot;x&quot; \u2190Z"), std::string::npos) << text;
  EXPECT_EQ(text.find("@POFF@"), std::string::npos);
  // Outside the tags, every "&" opens one of the page's four entities.
  for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) {
    const std::string rest = text.substr(at, 6);
    EXPECT_TRUE(rest.starts_with("&lt;") || rest.starts_with("&gt;") || rest.starts_with("&amp;") ||
                rest.starts_with("&quot;"))
        << rest;
  }
}

TEST_F(BulletinCopies, PageIsSelfContainedWithTheFirstTextAsTitle) {
  const std::string bytes =
      kAnsiStart + "\r\n" + std::string(23, ' ') + kWhite + "<Top> & more  \r\n" + "second\r\n";
  ASSERT_EQ(write_html_copies({bulletin("XFERG", bytes)}, (root_ / "h").string(), "01-02-2027"),
            "");
  const std::string html = read(root_ / "h/XFERG.html");
  EXPECT_NE(html.find("<title>&lt;Top&gt; &amp; more</title>"), std::string::npos);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  // Nothing is fetched: no script, no linked style sheet or font, no URL
  // but the font's own data.
  for (const char* outside : {"<script", "<link", "@import", "http:", "https:", "src="}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  const std::size_t font = html.find("url(data:font/woff;base64,");
  EXPECT_NE(font, std::string::npos);
  EXPECT_EQ(html.find("url("), font);
  EXPECT_EQ(html.find("url(", font + 1), std::string::npos);
  EXPECT_NE(html.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
            std::string::npos);
  // The title is the heading too; the only page links to the index alone.
  EXPECT_NE(html.find("<h1>&lt;Top&gt; &amp; more</h1>"), std::string::npos);
  EXPECT_NE(html.find("<nav><a href=\"index.html\" rel=\"index\">Index</a></nav>"),
            std::string::npos);
  // Three rows of 80 cells; the empty first row is blanks.
  const std::string pre = text_of(html.substr(html.find("<pre")));
  EXPECT_NE(pre.find("\n" + std::string(80, ' ') + "\n" + std::string(23, ' ') +
                     "&lt;Top&gt; &amp; more" + std::string(80 - 23 - 12, ' ') + "\nsecond" +
                     std::string(74, ' ') + "\n"),
            std::string::npos)
      << pre;
}

TEST_F(BulletinCopies, TitleOfABlankBulletinIsItsName) {
  ASSERT_EQ(write_html_copies({bulletin("A&B", kAnsiStart + "   \r\n")}, (root_ / "h").string(),
                              "01-02-2027"),
            "");
  EXPECT_NE(read(root_ / "h/A&B.html").find("<title>A&amp;B</title>"), std::string::npos);
}

TEST_F(BulletinCopies, IndexListsThePagesInOrderWithTheRunDate) {
  ASSERT_EQ(write_html_copies({bulletin("STATSG", kWhite + " STATISTICS FROM 1 TO 2\r\n"),
                               bulletin("MY BLT&1", "Calls\r\n")},
                              (root_ / "h").string(), "12-22-2026"),
            "");
  const std::string index = read(root_ / "h/index.html");
  EXPECT_NE(index.find("<title>Board statistics of 12-22-2026</title>"), std::string::npos);
  const std::size_t first = index.find(
      "<li><a href=\"STATSG.html\">STATISTICS FROM 1 TO 2</a><br>STATSG, the ANSI copy</li>");
  const std::size_t second =
      index.find("<li><a href=\"MY%20BLT%261.html\">Calls</a><br>MY BLT&amp;1, the ANSI copy</li>");
  EXPECT_NE(first, std::string::npos) << index;
  EXPECT_NE(second, std::string::npos) << index;
  EXPECT_LT(first, second);
  EXPECT_TRUE(fs::exists(root_ / "h/MY BLT&1.html"));
}

// Pages of a set lead to each other in order, each to its picture; the
// index gives the board, the time, the thumbnails with their titles as alt
// text, the JSON, and tells which bulletin is longer than one screen of 25
// rows (a listing bar wider than 80 columns goes on in the next row). A
// plain copy's form feed clears the screen.
TEST_F(BulletinCopies, PagesLeadToEachOtherAndTheIndexTellsLongOnes) {
  std::string long_bars;
  for (int i = 0; i < 24; ++i) long_bars += "Row\r\n";
  long_bars += "Bar " + std::string(100, '\xb1') + "\r\n";  // 104 cells: rows 25 and 26
  WebPageSet set;
  set.bulletins = {bulletin("LIST", "\f First & plain\r\nrest\r\n"),
                   bulletin("LISTG", kAnsiStart + kWhite + " Second\r\n" + long_bars),
                   bulletin("THIRD", kWhite + "Third\r\n")};
  set.bulletins[0].plain = true;
  set.picture_links = {"", "../pics/LISTG.png", "../pics/THIRD.png"};
  set.json_link = "../stats.json";
  set.board_name = "Joe's <BBS>";
  set.run_date = "12-22-2026";
  set.run_time = "05:10:00";
  set.generated_at = "2026-12-22T05:10:00+01:00";
  ASSERT_EQ(write_html_copies(set, (root_ / "h").string()), "");

  const std::string first = read(root_ / "h/LIST.html");
  EXPECT_NE(first.find("<h1>First &amp; plain</h1>"), std::string::npos) << first;
  EXPECT_NE(first.find("<nav><a href=\"index.html\" rel=\"index\">Index</a><a href=\"LISTG.html\" "
                       "rel=\"next\">Next: Second</a></nav>"),
            std::string::npos)
      << first;
  // The form feed is no glyph: the first row is the text.
  EXPECT_TRUE(text_of(first.substr(first.find("<pre"))).starts_with("\n First &amp; plain"))
      << first;
  EXPECT_EQ(first.find("\u2640"), std::string::npos);
  const std::string second = read(root_ / "h/LISTG.html");
  EXPECT_NE(second.find("<a href=\"LIST.html\" rel=\"prev\">Previous: First &amp; plain</a>"
                        "<a href=\"THIRD.html\" rel=\"next\">Next: Third</a>"
                        "<a href=\"../pics/LISTG.png\">Picture</a></nav>"),
            std::string::npos)
      << second;
  // The bar fills row 26 and goes on in row 27, past one screen.
  auto shades = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\u2592";
    return out;
  };
  const std::string rows = text_of(second.substr(second.find("<pre")));
  EXPECT_NE(rows.find("\nRow" + std::string(77, ' ') + "\nBar " + shades(76) + "\n" + shades(24) +
                      std::string(56, ' ')),
            std::string::npos)
      << rows;
  const std::string third = read(root_ / "h/THIRD.html");
  EXPECT_EQ(third.find("rel=\"next\""), std::string::npos);

  const std::string index = read(root_ / "h/index.html");
  EXPECT_NE(index.find("<h1>Joe's &lt;BBS&gt;: statistics of 12-22-2026</h1>"), std::string::npos)
      << index;
  EXPECT_NE(index.find("05:10:00"), std::string::npos);
  EXPECT_NE(index.find("<time datetime=\"2026-12-22T05:10:00+01:00\">"), std::string::npos);
  EXPECT_NE(index.find("<a href=\"../stats.json\">"), std::string::npos);
  EXPECT_NE(index.find("<img src=\"../pics/LISTG.png\" alt=\"Second\""), std::string::npos);
  EXPECT_NE(index.find("<img src=\"../pics/THIRD.png\" alt=\"Third\""), std::string::npos);
  EXPECT_EQ(index.find("<img src=\"\""), std::string::npos);
  EXPECT_NE(index.find("LIST, the plain copy</li>"), std::string::npos) << index;
  EXPECT_NE(index.find("LISTG, the ANSI copy; 27 rows, longer than one screen</li>"),
            std::string::npos)
      << index;
  EXPECT_NE(index.find("THIRD, the ANSI copy</li>"), std::string::npos);
}

TEST_F(BulletinCopies, PageReplacesAnOlderOneWhole) {
  const fs::path dir = root_ / "h";
  fs::create_directories(dir);
  std::string old;
  while (old.size() < 100000) old += "OLD PAGE ";
  std::ofstream(dir / "B.html") << old;
  ASSERT_EQ(write_html_copies({bulletin("B", "new\r\n")}, dir.string(), "12-22-2026"), "");
  const std::string html = read(dir / "B.html");
  EXPECT_EQ(html.find("OLD PAGE"), std::string::npos);
  EXPECT_TRUE(html.ends_with("</html>\n"));
  EXPECT_FALSE(fs::exists(dir / "B.html.part"));
}

// Two bulletins of one name (in two folders, or in other letter case) and
// one named "index": every page and picture gets a name of its own, the
// index keeps its name and lists each page under its name.
TEST_F(BulletinCopies, CollidingNamesGetNamesOfTheirOwn) {
  const std::vector<AnsiBulletin> bulletins = {
      bulletin("STATS", "first\r\n"), bulletin("STATS", "second\r\n"),
      bulletin("index", "third\r\n"), bulletin("stats", "fourth\r\n"),
      bulletin("STATS-2", "fifth\r\n")};
  const fs::path dir = root_ / "h";
  ASSERT_EQ(write_html_copies(bulletins, dir.string(), "12-22-2026"), "");
  ASSERT_EQ(write_png_copies(bulletins, dir.string()), "");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"STATS-2-2.html", "STATS-2-2.png", "STATS-2.html",
                                      "STATS-2.png", "STATS.html", "STATS.png", "index-2.html",
                                      "index-2.png", "index.html", "stats-3.html", "stats-3.png"}));
  const struct {
    const char* file;
    const char* text;
  } pages[] = {{"STATS.html", "first"},
               {"STATS-2.html", "second"},
               {"index-2.html", "third"},
               {"stats-3.html", "fourth"},
               {"STATS-2-2.html", "fifth"}};
  const std::string index = read(dir / "index.html");
  std::size_t last = 0;
  for (const auto& p : pages) {
    EXPECT_NE(text_of(read(dir / p.file)).find(p.text), std::string::npos) << p.file;
    const std::string name = std::string(p.file).substr(0, std::string(p.file).size() - 5);
    const std::string entry = "<li><a href=\"" + std::string(p.file) + "\">" + p.text + "</a><br>" +
                              name + ", the ANSI copy</li>";
    const std::size_t at = index.find(entry);
    EXPECT_NE(at, std::string::npos) << entry << "\n" << index;
    EXPECT_GT(at, last) << entry;
    last = at;
  }
}

// --- The picture: 8x16 cells in the sixteen colours.

// The colours found in cell `col` of row 0.
std::vector<Rgb> cell_colours(const PngImage& image, int col) {
  std::vector<Rgb> found;
  for (int y = 0; y < 16; ++y) {
    for (int x = col * 8; x < col * 8 + 8; ++x) {
      const Rgb p = image.at(x, y);
      if (std::find(found.begin(), found.end(), p) == found.end()) found.push_back(p);
    }
  }
  return found;
}

TEST_F(BulletinCopies, PictureShowsBoldColoursBrightAndLeavesMacrosOut) {
  // White, then red and yellow while bold stays on, then a reset to grey.
  const std::string bytes =
      kAnsiStart + kWhite + "A" + kRed + "\xb1" + kEsc + "[33;40;1mB" + kEsc + "[0mC@USER@\r\n";
  ASSERT_EQ(write_png_copies({bulletin("P", bytes)}, (root_ / "p").string()), "");
  PngImage image;
  ASSERT_EQ(read_png((root_ / "p/P.png").string(), image), "");
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 16);
  const Rgb black{0, 0, 0};
  const std::vector<std::vector<Rgb>> want = {{black, {255, 255, 255}},
                                              {black, {255, 85, 85}},
                                              {black, {255, 255, 85}},
                                              {black, {170, 170, 170}},
                                              {black}};
  for (int col = 0; col < static_cast<int>(want.size()); ++col) {
    std::vector<Rgb> got = cell_colours(image, col);
    std::sort(got.begin(), got.end(),
              [](const Rgb& a, const Rgb& b) { return a.r + a.g + a.b < b.r + b.g + b.b; });
    EXPECT_EQ(got, want[static_cast<std::size_t>(col)]) << "column " << col + 1;
  }
}

TEST_F(BulletinCopies, PictureHasOneRowOfCellsPerScreenRow) {
  const std::string bytes = kAnsiStart + "a\r\nb\r\n" + kEsc + "[H" + kEsc + "[2B" + kEsc +
                            "[40Cc\r\n" + kEsc + "[40Cd\r\n" + kEsc + "[40Ce\r\n";
  ASSERT_EQ(write_png_copies({bulletin("G", bytes)}, (root_ / "p").string()), "");
  PngImage image;
  ASSERT_EQ(read_png((root_ / "p/G.png").string(), image), "");
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 5 * 16);
}

// --- Failures, for both writers: the message names the output and why.

using Writer = std::function<std::string(const std::vector<AnsiBulletin>&, const std::string&)>;
struct WriterCase {
  const char* suffix;
  Writer write;
};
const WriterCase kWriters[] = {
    {".html", [](const std::vector<AnsiBulletin>& b,
                 const std::string& dir) { return write_html_copies(b, dir, "12-22-2026"); }},
    {".png", [](const std::vector<AnsiBulletin>& b, const std::string& dir) {
       return write_png_copies(b, dir);
     }}};

TEST_F(BulletinCopies, FolderThatCannotBeMadeIsNamedWithTheReason) {
  std::ofstream(root_ / "plain-file") << "x";
  const std::string dir = (root_ / "plain-file/sub").string();
  for (const WriterCase& w : kWriters) {
    EXPECT_EQ(w.write({bulletin("B", "x\r\n")}, dir), dir + ": " + std::strerror(ENOTDIR))
        << w.suffix;
  }
}

TEST_F(BulletinCopies, OutputThatCannotBeWrittenIsNamedWithTheReason) {
  const fs::path dir = root_ / "out";
  for (const WriterCase& w : kWriters) {
    // A folder where the file must go: the file cannot replace it.
    const fs::path blocked = dir / (std::string("B") + w.suffix);
    fs::create_directories(blocked);
    EXPECT_EQ(w.write({bulletin("A", "a\r\n"), bulletin("B", "b\r\n")}, dir.string()),
              blocked.string() + ": " + std::strerror(EISDIR))
        << w.suffix;
    EXPECT_TRUE(fs::exists(dir / (std::string("A") + w.suffix))) << w.suffix;
    EXPECT_FALSE(fs::exists(blocked.string() + ".part")) << w.suffix;
  }
}

TEST_F(BulletinCopies, BulletinThatCannotBeReadIsNamed) {
  const fs::path dir = root_ / "out";
  const std::string missing = (root_ / "no-such-bulletin").string();
  for (const WriterCase& w : kWriters) {
    EXPECT_EQ(w.write({{missing, "GONE"}}, dir.string()),
              (dir / (std::string("GONE") + w.suffix)).string() + ": cannot read the bulletin " +
                  missing + ": " + std::strerror(ENOENT))
        << w.suffix;
  }
}

TEST_F(BulletinCopies, NameThatLeadsOutOfTheFolderIsRefused) {
  const fs::path dir = root_ / "out";
  for (const WriterCase& w : kWriters) {
    for (const char* name : {"", ".", "..", "../escape", "a/b"}) {
      const std::string error = w.write({bulletin(name, "x\r\n")}, dir.string());
      EXPECT_TRUE(error.starts_with(dir.string() + ": ")) << w.suffix << " " << name << error;
    }
  }
  EXPECT_FALSE(fs::exists(root_ / "escape.html"));
  EXPECT_FALSE(fs::exists(root_ / "escape.png"));
  EXPECT_FALSE(fs::exists(root_ / ".html"));
}

}  // namespace
}  // namespace norvane::testing
