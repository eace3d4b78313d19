// Mapping DOS-style names onto the host's file system.
//
// A backslash separates like a slash. "X:" maps to the directory named by the
// environment variable DOSDRIVE_X; a drive without one names no unit (68).
// Each component that does not exist as written is matched without regard to
// case against its directory (an exact match wins); a new file keeps the case
// as written. Names longer than 8.3 are used as they are. A character below
// 32, '"', one of + , ; < = > [ ] |, a colon anywhere but after the drive
// letter, or a wildcard raises 64 (wildcards are allowed where `wildcards`).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "textrt/host.h"

namespace textrt {

using EnvLookup = std::function<const char*(const char*)>;

// The process environment (std::getenv).
EnvLookup process_environment();

// Checks a DOS name and returns the host path it names, looking names up
// through `host`. Raises 64, 68.
std::string resolve_path(std::string_view dos_name, const EnvLookup& env, bool wildcards = false,
                         Host& host = Host::posix());

// As resolve_path, for a name checked before or outside a run: the error
// number instead of raising it, 0 with the path in `host_path`.
int lookup_path(std::string_view dos_name, const EnvLookup& env, std::string& host_path,
                Host& host = Host::posix());

}  // namespace textrt
