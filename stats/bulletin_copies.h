// Copies of the ANSI bulletins for the web: a page and a picture of each, as
// a caller's terminal shows it. They are made from the bytes the run wrote
// and leave the bulletins themselves untouched.
#pragma once

#include <string>
#include <vector>

namespace norvane {

// An ANSI bulletin the run wrote: the host file it went to, and its name (the
// last part of the bulletin's path as the configuration gives it).
struct AnsiBulletin {
  std::string host_path;
  std::string name;
};

// Writes DIR/NAME.html for each bulletin, in order, and DIR/index.html that
// lists the pages with `run_date` ("mm-dd-yyyy"). DIR is created when
// missing. Returns an empty text, or a message naming the output that could
// not be made and why.
std::string write_html_copies(const std::vector<AnsiBulletin>& bulletins, const std::string& dir,
                              const std::string& run_date);

// Writes DIR/NAME.png for each bulletin: 80 columns of 8x16 cells, one row
// of cells for each screen row the bulletin fills. DIR is created when
// missing. Returns an empty text, or a message as above.
std::string write_png_copies(const std::vector<AnsiBulletin>& bulletins, const std::string& dir);

}  // namespace norvane
