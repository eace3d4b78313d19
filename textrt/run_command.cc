#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

#include "textrt/runtime_impl.h"

extern char** environ;

namespace textrt {

namespace {

constexpr std::size_t kMaxCommandText = 124;

}  // namespace

// The program is started directly, its arguments handed over as a list, so no
// byte of an argument is ever read by a command interpreter.
void Runtime::run_command(const std::vector<Text>& args) {
  std::size_t length = 0;
  for (const Text& a : args) length += a.size();
  if (!args.empty()) length += args.size() - 1;
  if (args.empty() || args[0].empty() || length > kMaxCommandText) {
    raise_error(kIllegalFunctionCall);
  }

  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const Text& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  impl_->presenter->suspend(console_);
  pid_t pid = 0;
  int failure = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (failure == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  impl_->presenter->resume(console_);
  if (failure == ENOMEM) raise_error(kOutOfMemory);
  if (failure != 0) raise_error(kIllegalFunctionCall);
}

}  // namespace textrt
