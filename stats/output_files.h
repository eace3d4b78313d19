// Files of the optional outputs: a folder made when missing, a bulletin read
// whole, an output put in place whole. Each returns an empty text, or a
// message that names the path and the system's reason ("out/STATSG.html:
// Permission denied").
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "stats/bulletin_copies.h"

namespace norvane {

// Creates `dir` and any missing parent; an existing folder is fine.
std::string make_output_dir(const std::string& dir);

// Reads all of `path` into `bytes`.
std::string read_whole_file(const std::string& path, std::string& bytes);

// Writes `bytes` to `path`: first to `path` + ".part" beside it (mode 0666
// less the umask), written out to the disk, then renamed over `path`, so a
// reader (a web server, another program) never sees half a file. On failure
// the part file is removed, `path` is left as it was and the errno is
// returned; 0 on success.
int put_in_place(const std::string& path, std::string_view bytes);

// put_in_place, its failure as a message naming `path`.
std::string write_file_in_place(const std::string& path, std::string_view bytes);

// DIR/NAME + `suffix`; a message in `error` when NAME could lead out of DIR or
// is empty.
std::string output_path(const std::string& dir, const std::string& name, const char* suffix,
                        std::string& error);

// Makes the copy of a bulletin from its bytes into `copy`; an empty text or
// the reason it could not.
using CopyMaker = std::function<std::string(const AnsiBulletin& bulletin, const std::string& bytes,
                                            std::string& copy)>;

// Creates DIR, then for each bulletin in order reads it, makes its copy and
// writes it in place as DIR/NAME + `suffix`. Stops at the first failure and
// returns its message, which names the copy's path.
std::string write_copies(const std::vector<AnsiBulletin>& bulletins, const std::string& dir,
                         const char* suffix, const CopyMaker& make);

}  // namespace norvane
