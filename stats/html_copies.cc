// The web pages: each ANSI bulletin's screen as an 80-column grid of
// coloured code page 437 glyphs, and an index of the pages.
#include <string_view>

#include "stats/ansi_screen.h"
#include "stats/bulletin_copies.h"
#include "stats/output_files.h"
#include "textrt/code_page_437.h"

namespace norvane {

namespace {

// The sixteen colours of the DOS screen, normal then bright.
constexpr const char* kPalette[16] = {
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff"};

// The page's frame: the screen is a black box of exactly 80 columns on a
// dark page, in the monospaced font the machine has.
constexpr char kStyleStart[] =
    "body{margin:0;padding:24px;background:#1d2a36;color:#d8dee4;"
    "font-family:\"DejaVu Sans\",sans-serif}\n"
    "pre.screen{display:block;width:80ch;margin:0;padding:0;overflow:hidden;"
    "background:#000000;color:#aaaaaa;"
    "font:16px/20px \"DejaVu Sans Mono\",\"Liberation Mono\",monospace}\n"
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

// A file name as a relative link: everything but letters, digits and
// "-._~" percent-encoded.
std::string link_to(std::string_view file_name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : file_name) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
        b == '.' || b == '_' || b == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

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
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
         "</title>\n<style>\n" + kStyleStart + colour_classes() + "</style>\n</head>\n<body>\n";
}

std::string bulletin_page(const AnsiScreen& screen, const std::string& title) {
  std::string html = page_start(title);
  // The line end after <pre> is dropped by the parser; the first row starts
  // after it.
  html += "<pre class=\"screen\">\n";
  append_screen(html, screen);
  html += "</pre>\n</body>\n</html>\n";
  return html;
}

struct IndexEntry {
  std::string file;   // NAME.html
  std::string name;   // escaped bulletin name
  std::string title;  // escaped page title
};

std::string index_page(const std::vector<IndexEntry>& entries, const std::string& run_date) {
  const std::string heading = "Board statistics of " + html_text(run_date);
  std::string html = page_start(heading);
  html += "<h1>" + heading + "</h1>\n<ul>\n";
  for (const IndexEntry& e : entries) {
    html += "<li><a href=\"" + link_to(e.file) + "\">" + e.name + "</a>: " + e.title + "</li>\n";
  }
  html += "</ul>\n</body>\n</html>\n";
  return html;
}

}  // namespace

std::string write_html_copies(const std::vector<AnsiBulletin>& bulletins, const std::string& dir,
                              const std::string& run_date, const textrt::FileMaker& files) {
  textrt::PendingFiles pending(files);
  std::vector<IndexEntry> entries;
  std::string error =
      write_copies(pending, bulletins, dir, ".html",
                   [&](const AnsiBulletin&, const std::string& name, const std::string& bytes,
                       std::string& page) {
                     const AnsiScreen screen = interpret_ansi(bytes);
                     entries.push_back({name + ".html", html_text(name), page_title(screen, name)});
                     page = bulletin_page(screen, entries.back().title);
                     return std::string();
                   });
  if (!error.empty()) return error;
  const std::string index = output_path(dir, "index", ".html", error);
  if (const int e = pending.add(index, index_page(entries, run_date)); e != 0) {
    return textrt::file_failure(index, e);
  }
  return put_pending_in_place(pending);
}

}  // namespace norvane
