// libansilove, loaded only when pictures are asked for: a run without --png
// neither maps the library nor the image libraries it pulls in, nor runs
// their start-up code.
#pragma once

#include <ansilove.h>

#include <string>

namespace norvane {

// The library's Debian name, and the package that holds it.
inline constexpr char kAnsiloveLibrary[] = "libansilove.so.1";
inline constexpr char kAnsilovePackage[] = "libansilove1";

// The functions the pictures take from the library.
struct Ansilove {
  int (*init)(ansilove_ctx*, ansilove_options*);
  int (*ansi)(ansilove_ctx*, ansilove_options*);
  char* (*error)(ansilove_ctx*);
  int (*clean)(ansilove_ctx*);
};

// Loads the library on the first call and returns its functions, or nullptr
// when it cannot be loaded; `problem` (when given) then says why, naming the
// package to install. Later calls return the first call's result.
const Ansilove* load_ansilove(std::string* problem = nullptr);

}  // namespace norvane
