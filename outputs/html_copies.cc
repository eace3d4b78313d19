// The web pages: each bulletin's screen as an 80-column grid of coloured
// code page 437 glyphs in the VGA font, pages linked in order, and an index.
#include <string_view>

#include "outputs/ansi_screen.h"
#include "outputs/bulletin_copies.h"
#include "outputs/output_files.h"
#include "outputs/vga_font.h"
#include "textrt/code_page_437.h"

namespace norvane {

namespace {

// The sixteen colours of the DOS screen, normal then bright.
constexpr const char* kPalette[16] = {
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff"};

// One screen of the board: the grid of the pages is longer past it.
constexpr std::size_t kScreenRows = 25;

// The page's frame. The screen is 80 cells of 8x16 pixels in the embedded
// VGA font, each row exactly one cell high so that rows join; where the page
// is narrower than 640 pixels and its margins, the font, and with it the
// whole grid, shrinks to the width. Everything else is in the sizes of
// whole pixels, so the screen starts on a whole pixel and draws sharp.
constexpr char kStyleFont[] =
    "@font-face{font-family:\"Norvane VGA\";src:url(data:font/woff;base64,";
constexpr char kStyleFrame[] =
    ") format(\"woff\")}\n"
    "html{-webkit-text-size-adjust:100%;text-size-adjust:100%}\n"
    "body{margin:0;padding:8px;background:#1d2a36;color:#d8dee4;"
    "font:16px/24px \"DejaVu Sans\",sans-serif}\n"
    "h1{margin:0 0 8px;font-size:20px;line-height:32px;font-weight:bold}\n"
    "nav,p{margin:0 0 8px}\n"
    "nav a{margin-right:16px}\n"
    "pre.screen{--cell:min(16px,calc((100vw - 16px) / 40));display:block;width:40em;margin:0;"
    "padding:0;overflow:hidden;background:#000000;color:#aaaaaa;"
    "font-family:\"Norvane VGA\",monospace;font-size:var(--cell);line-height:var(--cell);"
    "font-kerning:none;font-variant-ligatures:none;font-synthesis:none}\n"
    "ul.pages{list-style:none;margin:0;padding:0}\n"
    "ul.pages li{margin:0 0 16px;min-height:50px}\n"
    "ul.pages img{float:left;width:160px;margin:0 16px 0 0;image-rendering:pixelated}\n"
    "ul.pages li::after{content:\"\";display:block;clear:both}\n"
    "a{color:#55ffff}\n";

// Appends a glyph's or a text's characters with the HTML specials escaped.
void append_escaped(std::string& out, std::string_view utf8) {
  for (char c : utf8) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

// Bytes of code page 437 as escaped HTML text.
std::string html_text(std::string_view cp437) {
  std::string out;
  append_escaped(out, textrt::cp437_to_utf8(cp437));
  return out;
}

// A file name as a relative link.
std::string link_to(std::string_view file_name) { return link_text(file_name); }

std::string colour_classes() {
  std::string css;
  for (int i = 0; i < 16; ++i) {
    css += ".f" + std::to_string(i) + "{color:" + kPalette[i] + "}";
    if (i < 8) css += ".b" + std::to_string(i) + "{background:" + kPalette[i] + "}";
    css += '\n';
  }
  return css;
}

// The title of a page: its first row that is not blank, blanks around it
// taken off; the bulletin's name when every row is blank.
std::string page_title(const AnsiScreen& screen, const std::string& name) {
  for (const ScreenRow& row : screen.rows) {
    std::string text = row_text(row);
    const std::size_t start = text.find_first_not_of(' ');
    if (start != std::string::npos) {
      std::string out;
      append_escaped(out, std::string_view(text).substr(start));
      return out;
    }
  }
  return html_text(name);
}

// Every row as 80 cells, runs of cells of one colour in a span of their own.
void append_screen(std::string& html, const AnsiScreen& screen) {
  const auto& glyphs = textrt::cp437_glyphs();
  for (std::size_t r = 0; r < screen.rows.size(); ++r) {
    if (r > 0) html += '\n';
    const ScreenRow& row = screen.rows[r];
    std::size_t c = 0;
    while (c < row.size()) {
      const int fg = row[c].colours.shown_fg();
      const int bg = row[c].colours.bg;
      html += "<span class=\"f" + std::to_string(fg) + " b" + std::to_string(bg) + "\">";
      // A blank shows only its background and joins the run before it.
      for (; c < row.size() && row[c].colours.bg == bg &&
             (row[c].glyph == ' ' || row[c].colours.shown_fg() == fg);
           ++c) {
        append_escaped(html, glyphs[row[c].glyph]);
      }
      html += "</span>";
    }
  }
}

std::string page_start(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         title + "</title>\n<style>\n" + kStyleFont + kVgaFontWoffBase64 + kStyleFrame +
         colour_classes() + "</style>\n</head>\n<body>\n";
}

// A page as the index and its neighbours link to it.
struct PageEntry {
  std::string file;     // NAME.html
  std::string name;     // escaped bulletin name
  std::string title;    // escaped page title
  std::string picture;  // link to its picture, or empty
  bool plain = false;
  std::size_t rows = 0;
};

std::string link_element(const std::string& href, const std::string& rel, const std::string& text) {
  return "<a href=\"" + href + "\"" + (rel.empty() ? "" : " rel=\"" + rel + "\"") + ">" + text +
         "</a>";
}

std::string bulletin_page(const AnsiScreen& screen, const std::vector<PageEntry>& pages,
                          std::size_t i) {
  const PageEntry& page = pages[i];
  std::string html = page_start(page.title);
  html += "<nav>" + link_element("index.html", "index", "Index");
  if (i > 0) {
    html += link_element(link_to(pages[i - 1].file), "prev", "Previous: " + pages[i - 1].title);
  }
  if (i + 1 < pages.size()) {
    html += link_element(link_to(pages[i + 1].file), "next", "Next: " + pages[i + 1].title);
  }
  if (!page.picture.empty()) html += link_element(page.picture, "", "Picture");
  html += "</nav>\n<h1>" + page.title + "</h1>\n";
  // The line end after <pre> is dropped by the parser; the first row starts
  // after it.
  html += "<pre class=\"screen\">\n";
  append_screen(html, screen);
  html += "</pre>\n</body>\n</html>\n";
  return html;
}

std::string index_page(const std::vector<PageEntry>& entries, const WebPageSet& set) {
  const std::string board = html_text(set.board_name);
  const std::string heading =
      (board.empty() ? std::string("Board statistics") : board + ": statistics") + " of " +
      html_text(set.run_date);
  std::string html = page_start(heading);
  html += "<h1>" + heading + "</h1>\n<p>Made on " + html_text(set.run_date) + " at " +
          html_text(set.run_time);
  if (!set.generated_at.empty()) {
    html += " (<time datetime=\"" + html_text(set.generated_at) + "\">" +
            html_text(set.generated_at) + "</time>)";
  }
  html += ".";
  if (!set.json_link.empty()) html += " " + link_element(set.json_link, "", "Every count as JSON");
  html += "</p>\n<ul class=\"pages\">\n";
  for (const PageEntry& e : entries) {
    const std::string href = link_to(e.file);
    html += "<li>";
    if (!e.picture.empty()) {
      html += "<a href=\"" + href + "\"><img src=\"" + e.picture + "\" alt=\"" + e.title +
              "\" loading=\"lazy\"></a>";
    }
    html += link_element(href, "", e.title) + "<br>" + e.name +
            (e.plain ? ", the plain copy" : ", the ANSI copy");
    if (e.rows > kScreenRows) {
      html += "; " + std::to_string(e.rows) + " rows, longer than one screen";
    }
    html += "</li>\n";
  }
  html += "</ul>\n</body>\n</html>\n";
  return html;
}

// The screen of a bulletin's bytes. A plain copy clears the screen with a
// form feed, as the board shows it.
AnsiScreen bulletin_screen(const AnsiBulletin& bulletin, std::string_view bytes) {
  if (!bulletin.plain) return interpret_ansi(bytes);
  std::string shown;
  shown.reserve(bytes.size());
  for (char c : bytes) {
    if (c == '\f') {
      shown += "\x1b[2J";
    } else {
      shown += c;
    }
  }
  return interpret_ansi(shown);
}

}  // namespace

std::string write_html_copies(const WebPageSet& set, const std::string& dir,
                              const textrt::FileMaker& files) {
  textrt::PendingFiles pending(files);
  // Every title first: each page links to its neighbours by theirs.
  std::vector<PageEntry> entries;
  std::vector<AnsiScreen> screens;
  const std::vector<std::string> names = copy_names(set.bulletins);
  std::string bytes;
  for (std::size_t i = 0; i < set.bulletins.size(); ++i) {
    const AnsiBulletin& b = set.bulletins[i];
    std::string error;
    const std::string path = output_path(dir, names[i], ".html", error);
    if (!error.empty()) return error;
    if (error = read_whole_file(b.host_path, bytes, files.host()); !error.empty()) {
      return path + ": cannot read the bulletin " + error;
    }
    screens.push_back(bulletin_screen(b, bytes));
    entries.push_back({names[i] + ".html", html_text(names[i]),
                       page_title(screens.back(), names[i]),
                       i < set.picture_links.size() ? set.picture_links[i] : "", b.plain,
                       screens.back().rows.size()});
  }
  if (std::string error = make_output_dir(dir, files.host()); !error.empty()) {
    return error;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string error;
    const std::string path = output_path(dir, names[i], ".html", error);
    if (const int e = pending.add(path, bulletin_page(screens[i], entries, i)); e != 0) {
      return textrt::file_failure(path, e);
    }
    screens[i] = AnsiScreen();  // done with; the next page needs no more memory
  }
  std::string error;
  const std::string index = output_path(dir, "index", ".html", error);
  if (const int e = pending.add(index, index_page(entries, set)); e != 0) {
    return textrt::file_failure(index, e);
  }
  return put_pending_in_place(pending);
}

std::string write_html_copies(const std::vector<AnsiBulletin>& bulletins, const std::string& dir,
                              const std::string& run_date, const textrt::FileMaker& files) {
  WebPageSet set;
  set.bulletins = bulletins;
  set.run_date = run_date;
  return write_html_copies(set, dir, files);
}

}  // namespace norvane
