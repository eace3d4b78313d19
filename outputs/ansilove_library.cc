/*
 * Resolves four libansilove functions at run time with dlopen and dlsym and keeps the outcome,
 * table or message, in one static, so a failed load is not tried again.
 */
#include "outputs/ansilove_library.h"

#include <dlfcn.h>

namespace norvane {

namespace {

struct Loaded {
  Ansilove functions{};
  bool ok = false;
  std::string problem;
};

template <class F>
bool find(void* library, const char* name, F*& function) {
  function = reinterpret_cast<F*>(::dlsym(library, name));
  return function != nullptr;
}

Loaded load() {
  Loaded loaded;
  void* library = ::dlopen(kAnsiloveLibrary, RTLD_NOW | RTLD_LOCAL);
  Ansilove& f = loaded.functions;
  // The chain stops at the first failure, so a null handle never reaches dlsym.
  loaded.ok = library != nullptr && find(library, "ansilove_init", f.init) &&
              find(library, "ansilove_ansi", f.ansi) && find(library, "ansilove_error", f.error) &&
              find(library, "ansilove_clean", f.clean);
  if (!loaded.ok) {
    // Read before dlclose, which could replace the pending message.
    const char* reason = ::dlerror();
    loaded.problem = std::string("pictures need ") + kAnsiloveLibrary + " (Debian package " +
                     kAnsilovePackage + "): " + (reason != nullptr ? reason : "not found");
    if (library != nullptr) ::dlclose(library);  // one without the functions
  }
  return loaded;
}

}  // namespace

const Ansilove* load_ansilove(std::string* problem) {
  // Initialised once, even when threads race to the first call.
  static const Loaded loaded = load();
  if (!loaded.ok && problem != nullptr) *problem = loaded.problem;
  return loaded.ok ? &loaded.functions : nullptr;
}

}  // namespace norvane
