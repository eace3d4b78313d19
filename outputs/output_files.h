// Files of the optional outputs: a folder made when missing, a bulletin read
// whole, an output put in place whole. Each returns an empty text, or a
// message that names the path and the system's reason ("out/STATSG.html:
// Permission denied").
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/bulletin_copies.h"
#include "textrt/file_maker.h"

namespace norvane {

// Creates `dir` and any missing parent through `host`; an existing folder is
// fine.
std::string make_output_dir(const std::string& dir, textrt::Host& host = textrt::Host::posix());

// Reads all of `path` into `bytes`.
std::string read_whole_file(const std::string& path, std::string& bytes,
                            textrt::Host& host = textrt::Host::posix());

// Writes `bytes` to `path` in place through `files` (textrt/file_maker.h):
// under an unpredictable name beside it, written out to the disk, given mode
// 0666 less the umask and renamed over `path`, so a reader (a web server,
// another program) never sees half a file, and a link at `path` is replaced,
// never followed. Pass the run's Runtime::file_maker(), which also refuses to
// replace a file of the run. Returns an empty text, or a message naming
// `path` and why; `path` is then as it was and no temporary is left.
std::string write_file_in_place(const std::string& path, std::string_view bytes,
                                const textrt::FileMaker& files = textrt::FileMaker());

// DIR/NAME + `suffix`; a message in `error` when NAME could lead out of DIR or
// is empty.
std::string output_path(const std::string& dir, const std::string& name, const char* suffix,
                        std::string& error);

// Makes the copy of a bulletin, named `name` (copy_names), from its bytes
// into `copy`; an empty text or the reason it could not.
using CopyMaker = std::function<std::string(const AnsiBulletin& bulletin, const std::string& name,
                                            const std::string& bytes, std::string& copy)>;

// The names of the bulletins' copies, in order: each bulletin's own, unless
// an earlier bulletin's copy or the index already has it (letter case
// aside); then NAME-2, NAME-3, ..., the first that is free.
std::vector<std::string> copy_names(const std::vector<AnsiBulletin>& bulletins);

// Creates DIR, then for each bulletin in order reads it, makes its copy and
// writes it beside DIR/NAME + `suffix` (NAME from copy_names) into `pending`,
// where nothing is yet in place. Stops at the first failure and returns its
// message, which names the copy's path.
std::string write_copies(textrt::PendingFiles& pending, const std::vector<AnsiBulletin>& bulletins,
                         const std::string& dir, const char* suffix, const CopyMaker& make);

// `path` as a URL path: every byte but letters, digits, "-._~" and "/"
// percent-encoded.
std::string link_text(std::string_view path);

// The link from a page in `from_dir` to `to_path`, both as given on the
// command line (relative to the host's working folder or absolute), for a
// link that still holds once both are in place.
std::string relative_link(textrt::Host& host, const std::string& from_dir,
                          const std::string& to_path);

// Puts every file of `pending` in place; an empty text or the message of the
// file that could not be.
std::string put_pending_in_place(textrt::PendingFiles& pending);

}  // namespace norvane
