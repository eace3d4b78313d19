#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "textrt/runtime_impl.h"

extern char** environ;

namespace textrt {

namespace {

constexpr std::size_t kMaxCommandText = 124;

bool is_program(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The file that starts `name`: the name itself when it holds a slash, else the
// first program of that name in a directory of `path` (PATH). Empty when
// there is none. Looked up here rather than left to the spawn, so a missing
// program is known before anything starts.
std::string find_program(const std::string& name, const char* path) {
  if (name.find('/') != std::string::npos) return is_program(name) ? name : std::string();
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (is_program(candidate)) return candidate;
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

  std::string program = find_program(args[0], options_.environment("PATH"));
  if (program.empty()) raise_error(kIllegalFunctionCall);

  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const Text& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = child_environment(options_.environment);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  impl_->presenter->suspend(console_);
  pid_t pid = 0;
  CommandEnd end;
  int failure = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
  if (failure == 0) {
    int status = 0;
    pid_t waited = 0;
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // A wait that fails leaves the end unknown: neither exited nor signalled.
    if (waited == pid && WIFEXITED(status)) {
      end.exited = true;
      end.exit_status = WEXITSTATUS(status);
    } else if (waited == pid && WIFSIGNALED(status)) {
      end.signal = WTERMSIG(status);
    }
  }
  impl_->presenter->resume(console_);
  if (failure == ENOMEM) raise_error(kOutOfMemory);
  if (failure != 0) raise_error(kIllegalFunctionCall);
  return end;
}

}  // namespace textrt
