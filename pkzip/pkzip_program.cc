/*
 * Takes one PKZIP run from arguments to exit status. Help and version requests are answered first,
 * then the command line is parsed, the archive's name resolved and its folder locked, and only
 * then does update_archive do the work. Each earlier stage can end the run with its own status.
 */
#include "pkzip/pkzip_program.h"

#include "pkzip/archive_lock.h"
#include "pkzip/archive_update.h"
#include "pkzip/command_line.h"
#include "pkzip/help_text.h"
#include "textrt/error.h"
#include "textrt/program_info.h"

namespace pkzip {

int run_pkzip(const std::vector<std::string>& arguments, const textrt::EnvLookup& env,
              std::FILE* out, std::FILE* err, textrt::Host& host) {
  if (textrt::handle_info_arguments(arguments, kProgramInfo, out)) return kExitDone;
  PkzipRequest request;
  std::string problem = parse_command_line(arguments, request);
  if (!problem.empty()) {
    std::fprintf(err,
                 "PKZIP: %s\nUsage: PKZIP [-m] [--] ARCHIVE FILE...  (PKZIP --help for more)\n",
                 problem.c_str());
    return kExitUsage;
  }
  // A name that does not resolve is reported by the update itself.
  std::string archive;
  // No lock is taken on this path, as there is no resolved name to find the folder by.
  if (textrt::lookup_path(request.archive, env, archive, host) != 0) {
    return update_archive(request, env, err, host);
  }
  // Declared at function scope so that the lock object outlives the update_archive call below. The
  // update must start only after acquire succeeds, or two runs could each rewrite the same archive
  // from the same old copy.
  FolderLock lock(host);
  if (!lock.acquire(archive, kLockWait)) {
    std::fprintf(err,
                 "PKZIP: %s: another PKZIP kept its folder's archives for %lld s; nothing done\n",
                 request.archive.c_str(),
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::seconds>(kLockWait).count()));
    return kExitUnchanged;
  }
  return update_archive(request, env, err, host);
}

}  // namespace pkzip
