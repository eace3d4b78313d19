// Copies of the ANSI bulletins for the web: a page and a picture of each, as
// a caller's terminal shows it. They are made from the bytes the run wrote
// and leave the bulletins themselves untouched.
#pragma once

#include <string>
#include <vector>

#include "textrt/file_maker.h"

namespace norvane {

// An ANSI bulletin the run wrote: the host file it went to, and its name (the
// last part of the bulletin's path as the configuration gives it). Both
// writers refuse, with a message, a name that is empty, "." or ".." or holds
// a "/", since its copy would not land in DIR.
struct AnsiBulletin {
  std::string host_path;
  std::string name;
  // A plain copy: text whose form feed clears the screen, and no picture.
  bool plain = false;
};

// What the pages of one run show beside the bulletins. Links are relative to
// the pages' folder, as `relative_link` (outputs/output_files.h) makes them.
struct WebPageSet {
  std::vector<AnsiBulletin> bulletins;  // every bulletin with a page, in order
  // Per bulletin: the link to its picture, empty when it has none.
  std::vector<std::string> picture_links;
  std::string json_link;     // the run's JSON, empty when none
  std::string board_name;    // empty when none is given
  std::string run_date;      // "mm-dd-yyyy"
  std::string run_time;      // "hh:mm:ss"
  std::string generated_at;  // the same moment, ISO 8601 with its zone
};

// Writes DIR/NAME.html for each bulletin of `set`, in order, and
// DIR/index.html that lists the pages with the board's name, the run's date
// and time, each page's title and, where there is one, its picture as a
// thumbnail and the JSON, and tells which bulletin is longer than one
// screen (25 rows). Each page has the title as its heading and links to the
// index, the previous and next page and its picture. NAME is the bulletin's
// name, or NAME-2, NAME-3, ... when an earlier page or the index has it
// (letter case aside; copy_names in outputs/output_files.h). A page is self-contained
// (no script, no outside style sheet or font) and shows the bulletin's screen
// (outputs/ansi_screen.h) as 80 columns of 8x16 cells in the font --png draws
// with (outputs/vga_font.h), embedded, rows 16 pixels apart so that blocks and
// lines join; on a narrower screen the whole grid scales to its width. The
// glyphs stay text in the sixteen colours, bold shown bright; every byte that
// is not text reaches the page as a glyph or an entity, never raw. Its title
// is the screen's first row that is not blank. DIR is created when missing; every file is written
// beside its place through `files` before any is renamed into it, so a
// failure while writing leaves the pages there were. Returns an empty text,
// or a message naming the output that could not be made and why
// ("out/STATSG.html: Permission denied").
std::string write_html_copies(const WebPageSet& set, const std::string& dir,
                              const textrt::FileMaker& files = textrt::FileMaker());
// The same for bulletins alone, run on `run_date`.
std::string write_html_copies(const std::vector<AnsiBulletin>& bulletins, const std::string& dir,
                              const std::string& run_date,
                              const textrt::FileMaker& files = textrt::FileMaker());

// Writes DIR/NAME.png for each bulletin, drawn by libansilove in its code
// page 437 font: 80 columns of 8x16 cells, one row of cells for each screen
// row the bulletin fills. The board's macros are left out and the colours
// are those a terminal shows. Names, folder and failures as for the pages.
std::string write_png_copies(const std::vector<AnsiBulletin>& bulletins, const std::string& dir,
                             const textrt::FileMaker& files = textrt::FileMaker());

}  // namespace norvane
