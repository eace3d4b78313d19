#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "textrt/runtime_impl.h"

extern char** environ;

namespace textrt {

namespace {

constexpr std::size_t kMaxCommandText = 124;

// The file that starts `name`: the name itself when it holds a slash, else the
// first program of that name in a directory of `path` (PATH). Empty when
// there is none. Looked up here rather than left to the spawn, so a missing
// program is known before anything starts.
std::string find_program(Host& host, const std::string& name, const char* path) {
  if (name.find('/') != std::string::npos) return host.can_start(name) ? name : std::string();
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (host.can_start(candidate)) return candidate;
    if (colon == std::string_view::npos) return std::string();
    dirs.remove_prefix(colon + 1);
  }
}

// The variables the run time itself looks up: PATH and the drives DOSDRIVE_A
// to DOSDRIVE_Z.
std::vector<std::string> run_time_variables() {
  std::vector<std::string> names = {"PATH"};
  for (char drive = 'A'; drive <= 'Z'; ++drive) names.push_back(std::string("DOSDRIVE_") + drive);
  return names;
}

// The started program's environment: the process's own, with the variables
// the run time looks up as its environment gives them, so the program finds
// the files and programs the run time found.
std::vector<std::string> child_environment(const EnvLookup& env) {
  const std::vector<std::string> names = run_time_variables();
  auto is_run_time_variable = [&](std::string_view entry) {
    for (const std::string& name : names) {
      if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
        return true;
      }
    }
    return false;
  };
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!is_run_time_variable(*e)) entries.emplace_back(*e);
  }
  for (const std::string& name : names) {
    if (const char* value = env(name.c_str())) entries.push_back(name + "=" + value);
  }
  return entries;
}

}  // namespace

// The program is started directly, its arguments handed over as a list, so no
// byte of an argument is ever read by a command interpreter.
CommandEnd Runtime::run_command(const std::vector<Text>& args) {
  std::size_t length = 0;
  for (const Text& a : args) length += a.size();
  if (!args.empty()) length += args.size() - 1;
  if (args.empty() || args[0].empty() || length > kMaxCommandText) {
    raise_error(kIllegalFunctionCall);
  }

  Host& host = *options_.host;
  std::string program = find_program(host, args[0], options_.environment("PATH"));
  if (program.empty()) raise_error(kIllegalFunctionCall);
  const std::vector<std::string> arguments(args.begin(), args.end());
  const std::vector<std::string> environment = child_environment(options_.environment);

  impl_->presenter->suspend(console_);
  int status = 0;
  bool waited = false;
  const int failure = host.start(program, arguments, environment, status, waited);
  // A wait that fails leaves the end unknown: neither exited nor signalled.
  CommandEnd end;
  if (failure == 0 && waited && WIFEXITED(status)) {
    end.exited = true;
    end.exit_status = WEXITSTATUS(status);
  } else if (failure == 0 && waited && WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
  }
  impl_->presenter->resume(console_);
  if (failure == ENOMEM) raise_error(kOutOfMemory);
  if (failure != 0) raise_error(kIllegalFunctionCall);
  return end;
}

}  // namespace textrt
