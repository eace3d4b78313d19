// Files of the optional outputs: a folder made when missing, a bulletin read
// whole, an output put in place whole. Each returns an empty text, or a
// message that names the path and the system's reason ("out/STATSG.html:
// Permission denied").
#pragma once

#include <string>
#include <string_view>

namespace norvane {

// Creates `dir` and any missing parent; an existing folder is fine.
std::string make_output_dir(const std::string& dir);

// Reads all of `path` into `bytes`.
std::string read_whole_file(const std::string& path, std::string& bytes);

// Writes `bytes` to `path`: first to `path` + ".part" beside it, then renamed
// over `path`, so a reader (a web server) never sees half a file. On failure
// the part file is removed and `path` is left as it was.
std::string write_file_in_place(const std::string& path, std::string_view bytes);

// DIR/NAME + `suffix`; a message in `error` when NAME could lead out of DIR or
// is empty.
std::string output_path(const std::string& dir, const std::string& name, const char* suffix,
                        std::string& error);

}  // namespace norvane
